/*
 * Computes an acceleration for the truck body from its wheels' positions and applies it on each
 * physics step. OnStart stores the first wheel positions, StepForce reads them for the damping
 * term, and FixedUpdate replaces them afterwards.
 */
#include "vehicle/TruckBodySuspension.hpp"

#include "platform/engine/core/SceneObject.hpp"

// Null wheels are left out, so the list can be shorter than `wheelTransforms`, and its front is
// the first wheel present.
std::vector<rr::Vec3> TruckBodySuspension::WheelPositions() const {
  std::vector<rr::Vec3> out;
  for (const auto& w : wheelTransforms)
    if (const rr::SceneObject* o = w.Get()) out.push_back(o->transform.Position());
  return out;
}

void TruckBodySuspension::OnStart() { previousWheelPositions = WheelPositions(); }

bool TruckBodySuspension::StepForce(rr::Vec3& force) const {
  const rr::RigidBody* body = truckBody.Get();
  // Written as a negated "greater than" so that a NaN speed is turned away too.
  if (!body || !(rr::Length(body->Velocity()) > 0)) return false;
  const std::vector<rr::Vec3> wheels = WheelPositions();
  if (wheels.empty()) return false;
  rr::Vec3 mean{};
  for (const rr::Vec3& p : wheels) mean += p;
  mean = mean / float(wheels.size());
  // With nothing stored yet the mean stands in for it, which makes the damping term zero.
  const rr::Vec3 previous = previousWheelPositions.empty() ? mean : previousWheelPositions.front();
  force = (mean - body->Owner().transform.Position()) * suspensionStrength - (mean - previous) * suspensionDamping;
  return true;
}

void TruckBodySuspension::FixedUpdate() {
  rr::Vec3 force;
  if (!StepForce(force)) return;
  truckBody->ApplyForce(force, rr::ForceKind::Acceleration);
  // Stored only after StepForce has read the last step's positions; refreshing them earlier would
  // lose those values.
  previousWheelPositions = WheelPositions();
}

void TruckBodySuspension::Reflect(rr::TypeBuilder<TruckBodySuspension>& t) {
  t.Field("wheelTransforms", &TruckBodySuspension::wheelTransforms)
      .Field("truckBody", &TruckBodySuspension::truckBody)
      .Field("suspensionStrength", &TruckBodySuspension::suspensionStrength)
      .Field("suspensionDamping", &TruckBodySuspension::suspensionDamping);
}
