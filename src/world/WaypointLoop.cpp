/*
 * Polls the follower in LateUpdate; the reset to progress 0 makes Arrived() false again, so one
 * arrival counts as one lap.
 */
#include "world/WaypointLoop.hpp"

#include "platform/engine/core/SceneObject.hpp"

void WaypointLoop::LateUpdate() {
  WaypointFollower* f = follower.Get();
  if (!f) f = Owner().GetComponent<WaypointFollower>();
  if (!f || !f->IsActiveAndEnabled() || !f->Arrived()) return;
  ++laps;
  f->ResetMovement();
}

void WaypointLoop::Reflect(rr::TypeBuilder<WaypointLoop>& t) {
  t.Field("follower", &WaypointLoop::follower).Field("laps", &WaypointLoop::laps);
}
