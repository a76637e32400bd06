/*
 * Measures how long the truck stays stuck and sets it upright when that lasts too long. Update
 * calls TestStuck, which refreshes the flag fields, and turns its answer into `stuckTimer`; at the
 * limit it calls ResetVehicle, which gets the new yaw from HeadingOf. The flags live on between
 * frames, so a reset on demand logs what the last test left. Without a controller no test runs,
 * but ResetVehicle still works on this component's own object.
 */
#include "vehicle/VehicleTransformReset.hpp"

#include "platform/engine/core/Log.hpp"
#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/time/Clock.hpp"
#include "platform/physics/RigidBody.hpp"

#include <cmath>

namespace {

constexpr float kLowSpeed = 1;  // km/h
constexpr float kThrottle = 0.1f;
constexpr float kHighRPM = 3000;
constexpr float kSpinningRPM = 100;
constexpr float kUprightDot = 0.7f;    // cos of about 45.6°
constexpr float kResetLift = 2;        // metres
// Stands for a length of 0.1, which a unit forward axis has on the ground at about 5.7° from
// vertical.
constexpr float kFlatHeading = 0.01f;  // squared length of a heading too short to use

const char* TrueFalse(bool v) { return v ? "True" : "False"; }

}  // namespace

void VehicleTransformReset::OnStart() {
  carController = Owner().GetComponent<rr::VehicleController>();
  if (carController) wheels = carController->wheels;
}

void VehicleTransformReset::Update() {
  if (!carController) return;
  if (!TestStuck()) {
    stuckTimer = 0;
    return;
  }
  stuckTimer += rr::Clock::Delta();
  if (stuckTimer >= maxStuckTime) {
    rr::Log::Info("Vehicle is stuck! Consider resetting.");
    ResetVehicle();
    // ResetVehicle leaves the timer alone; without this line the next stuck frame would reset the
    // truck again.
    stuckTimer = 0;
  }
}

// Works out all the flags before it combines them, so the log is complete even when a grounded
// wheel already rules out being stuck.
bool VehicleTransformReset::TestStuck() {
  const rr::VehicleController& c = *carController;
  lowSpeed = c.speed < kLowSpeed;
  accelerating = c.throttleInput > kThrottle;
  highRPM = c.engineRPM > kHighRPM;
  IsVehicleGrounded();
  wheelsSpinning = false;
  for (const auto& w : wheels)
    if (w && std::fabs(w->rpm) > kSpinningRPM) {
      wheelsSpinning = true;
      break;
    }
  // The dot product is 1 for an upright truck, 0 on its side and -1 on its roof.
  badOrientation = rr::Dot(c.GetTransform().Up(), rr::Vec3::Up()) < kUprightDot;
  return notGrounded && (lowSpeed || accelerating || highRPM || badOrientation || wheelsSpinning);
}

bool VehicleTransformReset::IsVehicleGrounded() {
  // Starts from true and lets the first grounded wheel clear it, so an empty list counts as off
  // the ground.
  notGrounded = true;
  for (const auto& w : wheels)
    if (w && w->grounded) {
      notGrounded = false;
      break;
    }
  return notGrounded;
}

float VehicleTransformReset::HeadingOf(rr::Quat rotation) {
  const rr::Vec3 forward = rotation * rr::Vec3::Forward();
  rr::Vec3 flat{forward.x, 0, forward.z};
  if (rr::LengthSquared(flat) < kFlatHeading) {
    // Nose down, the roof faces the way it was going; tail down, the belly does.
    const rr::Vec3 up = rotation * rr::Vec3::Up();
    flat = forward.y < 0 ? rr::Vec3{up.x, 0, up.z} : rr::Vec3{-up.x, 0, -up.z};
  }
  // With x first, a flat direction along +z gives 0, along +x 90, and along -x -90, which the next
  // line turns into 270.
  float yaw = std::atan2(flat.x, flat.z) * rr::kRad2Deg;
  if (yaw < 0) yaw += 360;
  // A tiny negative yaw such as -0.000001 rounds to exactly 360 when 360 is added, which would
  // fall outside the range.
  return yaw >= 360 ? 0 : yaw;
}

void VehicleTransformReset::ResetVehicle() {
  rr::SceneObject& truck = carController ? carController->Owner() : Owner();
  rr::Transform& tr = truck.transform;
  tr.SetPositionAndRotation(tr.Position() + rr::Vec3::Up() * kResetLift,
                            rr::Quat::Euler(0, HeadingOf(tr.Rotation()), 0));
  if (rr::RigidBody* body = truck.GetComponent<rr::RigidBody>()) {
    // Without this the body would carry its fall and tumble over into the new pose.
    body->SetVelocity({});
    body->SetAngularVelocity({});
  }
  rr::Log::Info("Vehicle position has been reset.");
  rr::Log::Info("bool lowSpeed__ {0}", TrueFalse(lowSpeed));
  rr::Log::Info("bool accelerating__ {0}", TrueFalse(accelerating));
  rr::Log::Info("bool highRPM__ {0}", TrueFalse(highRPM));
  rr::Log::Info("bool badOrientation__ {0}", TrueFalse(badOrientation));
  rr::Log::Info("bool notGrounded__ {0}", TrueFalse(notGrounded));
  rr::Log::Info("bool wheelsSpinning__ {0}", TrueFalse(wheelsSpinning));
}

void VehicleTransformReset::Reflect(rr::TypeBuilder<VehicleTransformReset>& t) {
  t.Field("carController", &VehicleTransformReset::carController)
      .Field("wheels", &VehicleTransformReset::wheels)
      .Field("stuckTimer", &VehicleTransformReset::stuckTimer)
      .Field("maxStuckTime", &VehicleTransformReset::maxStuckTime)
      .Field("lowSpeed", &VehicleTransformReset::lowSpeed)
      .Field("accelerating", &VehicleTransformReset::accelerating)
      .Field("highRPM", &VehicleTransformReset::highRPM)
      .Field("badOrientation", &VehicleTransformReset::badOrientation)
      .Field("notGrounded", &VehicleTransformReset::notGrounded)
      .Field("wheelsSpinning", &VehicleTransformReset::wheelsSpinning)
      .Op("ResetVehicle", &VehicleTransformReset::ResetVehicle)
      .Op("IsVehicleGrounded", &VehicleTransformReset::IsVehicleGrounded);
}
