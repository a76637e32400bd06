// Keeps a WaypointFollower going round a closed path: when it arrives at the last point
// (which is where the path began), its movement starts again from the first.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "world/WaypointFollower.hpp"

class WaypointLoop : public rr::Component {
 public:
  rr::Ref<WaypointFollower> follower;  // this object's own when empty
  int laps = 0;                        // completed laps, for tests and the inspector

  void LateUpdate() override;

  static void Reflect(rr::TypeBuilder<WaypointLoop>& t);
};
