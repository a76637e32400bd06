// The nearest collider a ray met: where, with which surface normal, and how far along the ray.
#pragma once

#include "platform/engine/core/Math.hpp"

namespace rr {

class Collider;
class RigidBody;

struct RayHit {
  Collider* collider = nullptr;
  RigidBody* body = nullptr;  // the body the collider belongs to, or null
  Vec3 point{};
  Vec3 normal{};
  float distance = 0;
};

}  // namespace rr
