// Plays a Script against a World between frames. Steps run in order until a wait; a wait
// resumes once its seconds of real time have passed. A failed expectation (or a step that
// cannot be carried out, such as a call on a missing object) stops the run and says which
// line. The UI and the renderer plug in the click and screenshot steps.
#pragma once

#include "platform/engine/scene/Script.hpp"

#include <cstdint>
#include <functional>
#include <string>

namespace rr {

class World;
class SceneObject;

class ScriptRunner {
 public:
  ScriptRunner(World& world, Script script);

  // Runs every step that is due now. Call before each frame.
  void BeforeFrame();
  bool Finished() const { return next_ >= script_.steps.size(); }
  bool QuitRequested() const { return quit_; }
  bool Failed() const { return !failure_.empty(); }
  const std::string& Failure() const { return failure_; }

  // Clicks the object through the UI's hit test; false (with the reason) when it cannot.
  std::function<bool(SceneObject&, std::string&)> click;
  // Writes a screenshot; false (with the reason) when it cannot.
  std::function<bool(const std::string&, std::string&)> screenshot;
  // Where print steps and notes go (standard output by default).
  std::function<void(const std::string&)> out;

 private:
  bool Run(const ScriptStep& s);
  bool Fail(const ScriptStep& s, const std::string& why);
  SceneObject* FindObject(const ScriptStep& s, const std::string& path);

  World& world_;
  Script script_;
  size_t next_ = 0;
  int64_t waitUntilUs_ = -1;
  bool quit_ = false;
  std::string failure_;
};

}  // namespace rr
