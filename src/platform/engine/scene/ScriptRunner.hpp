// Plays a Script against a World between frames. Steps run in order until a wait; a wait
// resumes once its seconds of real time have passed, and the script is finished only when its
// last wait is over. A failed expectation (or a step that cannot be carried out, such as a call
// on a missing object) stops the run and says which line; so does a line that is wrong in
// itself but can only be told so when it runs (a call of an operation the component lacks, an
// argument its operation cannot take), which BadLine() tells apart. The UI and the renderer plug
// in the click and screenshot steps.
//
// A wait-until is checked before each frame until it holds or its timeout has passed; a drag
// presses in one frame, moves the mouse before each following frame and releases once its
// seconds have passed; the next step runs after the wait-until holds or, for a drag, once the
// frame of the release has run. Pointer steps give points
// in the screen's pixels from the top-left corner (as a screenshot shows them) and go into the
// world's input like the real mouse. For `expect log` the runner keeps no lines, only which of
// its script's texts have shown up in a line logged since it was made.
#pragma once

#include "platform/engine/core/Math.hpp"
#include "platform/engine/core/Rect.hpp"
#include "platform/engine/scene/Script.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace rr {

class World;
class SceneObject;
class LogCapture;
class Component;
struct OpInfo;
struct OpArg;
struct ScriptFieldValue;

class ScriptRunner {
 public:
  ScriptRunner(World& world, Script script);
  ~ScriptRunner();
  ScriptRunner(ScriptRunner&&) noexcept;

  // Runs every step that is due now. Call before each frame.
  void BeforeFrame();
  bool Finished() const { return next_ >= script_.steps.size() && waitUntilUs_ < 0 && holding_ == kNone; }
  bool QuitRequested() const { return quit_; }
  bool Failed() const { return !failure_.empty(); }
  const std::string& Failure() const { return failure_; }
  // The failure is a wrong script line (bad input, exit 2), not a failed expectation.
  bool BadLine() const { return badLine_; }

  // Clicks the object through the UI's hit test; false (with the reason) when it cannot.
  std::function<bool(SceneObject&, std::string&)> click;
  // Writes a screenshot; false (with the reason) when it cannot.
  std::function<bool(const std::string&, std::string&)> screenshot;
  // Closes the full-screen ad on screen; false (with the reason) when there is none.
  std::function<bool(std::string&)> sdkClose;
  // The object's rectangle on screen (for `wait-until still`); without it an active object
  // counts as still.
  std::function<Rect(const SceneObject&)> screenRect;
  // Where print steps and notes go (standard output by default).
  std::function<void(const std::string&)> out;

 private:
  using FieldValue = ScriptFieldValue;
  static constexpr size_t kNone = size_t(-1);

  // One step; false when it failed (the failure recorded).
  bool Run(const ScriptStep& s);
  // A step that lasts over frames: its start (false when it failed), then its part of each
  // later frame (true once it is over).
  bool StartHolding(const ScriptStep& s);
  bool Continue(const ScriptStep& s);
  bool WaitUntilDone(const ScriptStep& s);
  bool ScreenPoint(const ScriptStep& s, size_t at, Vec2& point);
  bool Move(const ScriptStep& s);
  bool ExpectLog(const ScriptStep& s);
  bool ExpectScene(const ScriptStep& s);
  // Notes which expected texts the lines logged since the last look contain.
  void ReadLog();
  bool Click(const ScriptStep& s);
  bool Call(const ScriptStep& s);
  bool Place(const ScriptStep& s);
  bool ExpectActive(const ScriptStep& s);
  bool ExpectText(const ScriptStep& s);
  bool ExpectField(const ScriptStep& s);
  bool ExpectPref(const ScriptStep& s);
  bool ExpectAbsent(const ScriptStep& s);
  bool ExpectPosition(const ScriptStep& s);
  bool PrintPosition(const ScriptStep& s);
  bool PrintField(const ScriptStep& s);
  bool Screenshot(const ScriptStep& s);

  // The step's argument for the operation, checked against the kind it takes.
  bool CallArgument(const ScriptStep& s, const OpInfo& op, OpArg& arg);
  Component* FindComponent(const ScriptStep& s, SceneObject& o, const std::string& typeName);
  bool ReadFieldOf(const ScriptStep& s, SceneObject& o, const std::string& fieldPath, FieldValue& v);
  bool CompareValue(const ScriptStep& s, const std::string& what, const FieldValue& v, const std::string& want);
  bool Fail(const ScriptStep& s, const std::string& why);
  // A wrong line found as it runs: fails like Fail and marks the failure as bad input.
  bool Reject(const ScriptStep& s, const std::string& why);
  SceneObject* FindObject(const ScriptStep& s, const std::string& path);
  double Seconds() const;

  World& world_;
  Script script_;
  size_t next_ = 0;
  int64_t waitUntilUs_ = -1;
  bool background_ = false;  // the running wait is a background step
  size_t holding_ = kNone;  // the wait-until or drag in progress
  int64_t holdStartUs_ = 0, holdEndUs_ = 0;
  std::optional<Rect> lastRect_;  // `wait-until still`: where the object was at the last check
  Vec2 dragFrom_, dragTo_;  // input positions
  bool dragReleased_ = false;
  std::unique_ptr<LogCapture> log_;  // only while an expect log step is still ahead
  std::map<std::string, bool> logSeen_;
  size_t lastLogStep_ = 0;
  bool quit_ = false;
  bool badLine_ = false;
  std::string failure_;
};

}  // namespace rr
