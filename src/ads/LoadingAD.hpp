// The loading overlay before an interstitial: each time it is switched on it shows "Loading
// Advertisement ... !!!", fills its bar over the manager's `loadingTime` (real time), asks the
// manager for the interstitial, shows "Back To Game ... !!!" for 0.5 s and switches itself off.
// Switching it off early ends the run (a later switch-on starts a new one).
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/time/Routine.hpp"

namespace rr {
class Image;
class Text;
}  // namespace rr
class AdsManager;

class LoadingAD : public rr::Component {
 public:
  rr::Ref<AdsManager> adsManager;
  rr::Ref<rr::Image> fillBar;
  rr::Ref<rr::Text> loadingText;
  rr::RoutineId routine;

  void OnEnable() override;
  void OnDisable() override;
  // Starts the overlay run unless one is running.
  void StartFlow();

  static void Reflect(rr::TypeBuilder<LoadingAD>& t);

 private:
  rr::Routine Run();
};
