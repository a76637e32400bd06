// The connectivity check: probes the network every 5 s (scaled time) and publishes whether the
// last probe got an answer as `isNetAvailable` (false until the first one completes). Ad
// callers ask NetworkAvailable() before they request an ad; with no live check the network
// counts as unavailable. It also owns the shared ad-not-available message (FailAd).
//
// The probe is a GET of the configured probe address ("connectivity.probeUrl" of the ads
// configuration), else of `testUrl`, with a 4 s timeout ("connectivity.timeoutMs"): available
// means it connected and the status was below 400. Headless runs probe only a configured
// address; without one they never touch the network and the field keeps its value (false
// unless a test sets it). The request's worker
// never writes the field: the result is taken on the main thread, and dropped once this
// component has gone.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/time/Routine.hpp"

#include <memory>
#include <string>

class InternetCheck : public rr::Component {
 public:
  static inline rr::Ref<InternetCheck> Instance;
  std::string testUrl;
  bool isNetAvailable = false;
  rr::Ref<rr::SceneObject> adsnotavail;
  rr::RoutineId hideRoutine;
  // The pause between probes, made once and reused.
  rr::detail::WaitAwaiter wait = rr::Wait(5.0);

  static constexpr double kMessageSeconds = 2.0;

  InternetCheck();

  // True when a check exists and its last probe succeeded.
  static bool NetworkAvailable();

  void OnStart() override;
  void OnDestroy() override;

  // Shows the ad-not-available message for 2 s (a second call restarts the 2 s) and hides the
  // MREC, again as the message goes.
  void FailAd();

  static void Reflect(rr::TypeBuilder<InternetCheck>& t);

 private:
  rr::Routine Probe();
  rr::Routine HideMessage();
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
