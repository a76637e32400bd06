// What a component hears about a collision of its object (or of the body it belongs to) with
// another solid collider. One Contact per pair of objects per physics step: the first step they
// touch (enter), each later step they still touch (stay, also while both sleep), and the first
// step they no longer touch (exit). A Contact is only good during the call it is passed to.
#pragma once

#include "platform/engine/core/Math.hpp"
#include "platform/engine/core/SceneObject.hpp"

#include <string>

namespace rr {

class Collider;
class RigidBody;

struct Contact {
  Collider* collider = nullptr;     // the other collider
  SceneObject* object = nullptr;    // the other collider's object
  RigidBody* body = nullptr;        // the rigid body the other collider belongs to, or null
  Collider* ownCollider = nullptr;  // this side's collider
  RigidBody* ownBody = nullptr;     // the rigid body it belongs to, or null
  Vec3 point{};                     // a contact point in world space
  Vec3 normal{};                    // at that point, pointing from the other collider towards this one
  bool atImpact = false;            // an enter: velocities are those from before the step resolved the hit

  const std::string& Tag() const { return object->Tag(); }
  // This side's velocity minus the other side's, in metres per second: on enter the speed of
  // the impact, on stay and exit the velocities now.
  Vec3 RelativeVelocity() const;
};

}  // namespace rr
