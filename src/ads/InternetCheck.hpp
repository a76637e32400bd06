// The connectivity check: publishes whether the network answered its last probe. Ad callers
// ask NetworkAvailable() before they request an ad; with no live check the network counts as
// unavailable, so no ad is requested.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/time/Routine.hpp"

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

  InternetCheck();

  // True when a check exists and its last probe succeeded.
  static bool NetworkAvailable();

  void OnStart() override;
  void OnDestroy() override;

  static void Reflect(rr::TypeBuilder<InternetCheck>& t);
};
