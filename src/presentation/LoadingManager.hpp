// The loading panel of a scene: loads the next scene in the background with activation held,
// fills its bar at no more than 0.2 of the bar per second, labels the bar with a phase text
// and the percentage, plays one themed sound when the bar passes 60 %, and lets the new scene
// appear 0.5 s after the bar is full. A load therefore shows at least 5 s of rising bar,
// however fast the scene is read. The caller shows the panel's object before LoadScene; a
// call while the panel is already loading is ignored (logged) and LoadScene says so, so that
// callers change nothing for a load that will not happen. A panel switched off mid-load
// lets its load go ahead at once instead of holding it (a held load blocks every later one).
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/time/Routine.hpp"
#include "platform/engine/ui/Image.hpp"
#include "platform/engine/ui/Text.hpp"

#include <memory>
#include <string>

namespace rr {
class SceneLoad;
}

class LoadingManager : public rr::Component {
 public:
  static inline rr::Ref<LoadingManager> instance;
  rr::Ref<rr::Text> loadingPercent;
  rr::Ref<rr::Image> loadingFill;
  bool is_audioPlayed = false;

  void OnCreate() override;
  void OnDisable() override;
  void OnDestroy() override;

  // True when the load was started; false when it was refused (a load already runs, or the
  // scene cannot be loaded).
  bool LoadScene(std::string sceneName);

  // The phase text shown for a scene name at a percentage, and the sound key that the load
  // plays once at 60 % (empty for scenes without one).
  static std::string PhaseText(const std::string& sceneName, float percent);
  static std::string SoundAt60(const std::string& sceneName);

  static void Reflect(rr::TypeBuilder<LoadingManager>& t);

 private:
  rr::Routine Load(std::string sceneName);
  rr::RoutineId load_;                 // the running load, which keeps its fill itself
  std::shared_ptr<rr::SceneLoad> op_;  // its operation, released if the panel goes off
  std::string loadingName_;            // the scene it loads
};
