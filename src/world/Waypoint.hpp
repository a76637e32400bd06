// One point of a path: a world position and a world rotation.
#pragma once

#include "platform/engine/core/Math.hpp"

struct Waypoint {
  rr::Vec3 position;
  rr::Quat rotation;

  Waypoint() = default;
  Waypoint(rr::Vec3 p, rr::Quat r) : position(p), rotation(r) {}
};
