// Engine parts that act inside the physics step (the vehicle kit): called after every
// FixedUpdate and after new bodies joined, just before the simulation advances, and again once
// it has advanced and the bodies' objects are moved, before contacts are delivered.
#pragma once

namespace rr {

class RigidBody;

class StepListener {
 public:
  virtual ~StepListener() = default;
  virtual void BeforePhysicsStep(float /*dt*/) {}
  virtual void AfterPhysicsStep(float /*dt*/) {}
  // The body leaves the simulation (disabled, deactivated or destroyed): drop what refers to it.
  virtual void BodyLeaving(RigidBody& /*body*/) {}
};

}  // namespace rr
