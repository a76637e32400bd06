// Scene switching. The build list (assets/build.json) names the scenes and gives each its
// build index. Loads are asynchronous: the file is read and validated on a loading thread (in
// deterministic headless runs, at the end of the frame the load was asked for), and the switch
// happens at the end of a frame, after deferred destroys: every object not kept across scenes
// gets OnDisable/OnDestroy before the first object of the new scene is created.
#pragma once

#include "platform/engine/scene/SceneLoad.hpp"

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rr {

class World;

struct BuildScene {
  std::string name;
  std::string file;  // relative to the assets folder
};

class SceneManager {
 public:
  explicit SceneManager(World& world);
  ~SceneManager();

  // Reads assets/build.json; errors are data errors. Called by the World at start.
  bool ReadBuild();
  void SetBuild(std::vector<BuildScene> scenes);
  const std::vector<BuildScene>& Build() const { return build_; }
  std::optional<int> IndexOf(std::string_view name) const;
  const std::string& StartScene() const { return start_; }

  std::shared_ptr<SceneLoad> LoadAsync(std::string_view name, bool allowActivation = true);
  std::shared_ptr<SceneLoad> LoadAsync(int buildIndex, bool allowActivation = true);
  // Loads outside any frame and switches at once (start-up, tests). False on any error.
  bool LoadNow(std::string_view name);
  // Switches to a scene given as JSON text (tests).
  bool LoadNowFromText(const std::string& name, std::string_view json);

  const std::string& ActiveName() const { return activeName_; }
  int ActiveIndex() const { return activeIndex_; }
  bool IsLoading() const { return !queue_.empty(); }

  // Frame loop: read what was asked for, then switch when allowed.
  void EndOfFrame();

 private:
  void StartRead(SceneLoad& load);
  bool FinishRead(SceneLoad& load, bool wait);
  void Activate(SceneLoad& load);
  void Fail(SceneLoad& load, std::vector<std::string> errors);

  World& world_;
  std::vector<BuildScene> build_;
  std::string start_;
  std::deque<std::shared_ptr<SceneLoad>> queue_;
  std::string activeName_;
  int activeIndex_ = -1;
};

}  // namespace rr
