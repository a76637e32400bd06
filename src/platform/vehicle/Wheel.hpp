// One wheel of a vehicle: where it sits (its object marks the wheel's centre with the spring at
// rest, oriented like the vehicle), its suspension and grip, and what it does now.
//
// The VehicleController above it reads the tuning when the vehicle is built and writes the
// readouts after each physics step. A wheel with no VehicleController on its object or above is
// reported once and ignored. The optional `visual` (a tyre mesh, without colliders) is moved to
// the wheel's pose each step: down the suspension, turned by the steering, spun by rolling.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/Math.hpp"
#include "platform/engine/core/TypeRegistry.hpp"

#include <cstdint>

namespace rr {

class VehicleController;

class Wheel : public Component {
 public:
  // --- Tuning ---
  float radius = 0.5f;
  float suspensionLength = 0.4f;   // spring length at rest, above the wheel's centre
  float suspensionTravel = 0.25f;  // how far the spring may compress or stretch from rest
  float springStiffness = 25;      // per kilogram of the vehicle (so the sag is the same for any mass)
  float compressionDamping = 1.6f;
  float reboundDamping = 2.4f;
  float grip = 1.2f;            // friction against the ground
  float rollInfluence = 0.15f;  // how much side forces roll the body (0 none, 1 fully)
  bool steers = false;
  bool driven = false;
  bool brakes = true;
  bool handbrake = false;
  Ref<SceneObject> visual;

  // --- Readouts, after each physics step ---
  bool grounded = false;
  float rpm = 0;          // revolutions per minute, negative when rolling backwards
  float steerAngle = 0;   // degrees, positive to the right
  float motorTorque = 0;  // newton metres driving the wheel now
  float brakeTorque = 0;  // newton metres braking it now

  Vec3 WorldPosition() const { return worldPosition_; }
  Quat WorldRotation() const { return worldRotation_; }
  // The controller driving this wheel, or null.
  VehicleController* Vehicle() const { return vehicle_; }

  void OnStart() override;
  void OnDisable() override;

  static void Reflect(TypeBuilder<Wheel>& t);

 private:
  friend class VehicleController;
  VehicleController* vehicle_ = nullptr;
  Vec3 worldPosition_{};
  Quat worldRotation_{};
  Quat visualBase_{};  // the visual's rotation relative to the wheel when the vehicle was built
  float spin_ = 0;     // degrees rolled
  uint8_t warned_ = 0;
};

}  // namespace rr
