// A simple loading screen: loads the scene with build index `SceneName` when it starts and
// lets it appear after `loadingTime` seconds, filling its bar over that time whatever the
// load's own progress.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/time/Routine.hpp"
#include "platform/engine/ui/Image.hpp"
#include "platform/engine/ui/Text.hpp"

#include <string>

class LoadingScreen : public rr::Component {
 public:
  rr::Ref<rr::Text> progressText;
  float loadingTime = 3;
  int SceneName = 0;  // a build index
  rr::Ref<rr::Image> fillImage;
  float timer = 0;

  void OnStart() override;

  // "50%" for a fill of 0.5; exact halves go to the even neighbour.
  static std::string PercentText(float fill);

  static void Reflect(rr::TypeBuilder<LoadingScreen>& t);

 private:
  rr::Routine Load();
};
