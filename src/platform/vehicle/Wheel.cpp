/*
 * Gives a wheel its first pose, clears readouts when it is switched off and registers its fields
 * by name; it computes no physics itself.
 */
#include "platform/vehicle/Wheel.hpp"

#include "platform/engine/core/Log.hpp"
#include "platform/engine/core/SceneObject.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/vehicle/VehicleController.hpp"

namespace rr {

void Wheel::OnStart() {
  // The cached pose starts from the object's transform, so WorldPosition and WorldRotation already
  // answer with the wheel's placement before anything else updates them.
  worldPosition_ = GetTransform().Position();
  worldRotation_ = GetTransform().Rotation();
  if (!Owner().GetComponentInParent<VehicleController>())
    PhysicsWorld::WarnOnce(warned_, 1,
                           fmt::format("Physics: wheel {} belongs to no vehicle; it is ignored", Owner().Path()));
}

// A wheel that is off must not go on reporting contact or torque from its last step; steerAngle
// and the cached pose keep their values.
void Wheel::OnDisable() {
  grounded = false;
  rpm = motorTorque = brakeTorque = 0;
}

void Wheel::Reflect(TypeBuilder<Wheel>& t) {
  t.Field("radius", &Wheel::radius)
      .Field("suspensionLength", &Wheel::suspensionLength)
      .Field("suspensionTravel", &Wheel::suspensionTravel)
      .Field("springStiffness", &Wheel::springStiffness)
      .Field("compressionDamping", &Wheel::compressionDamping)
      .Field("reboundDamping", &Wheel::reboundDamping)
      .Field("grip", &Wheel::grip)
      .Field("rollInfluence", &Wheel::rollInfluence)
      .Field("steers", &Wheel::steers)
      .Field("driven", &Wheel::driven)
      .Field("brakes", &Wheel::brakes)
      .Field("handbrake", &Wheel::handbrake)
      .Field("visual", &Wheel::visual)
      .Field("grounded", &Wheel::grounded)
      .Field("rpm", &Wheel::rpm)
      .Field("steerAngle", &Wheel::steerAngle)
      .Field("motorTorque", &Wheel::motorTorque)
      .Field("brakeTorque", &Wheel::brakeTorque);
}

}  // namespace rr
