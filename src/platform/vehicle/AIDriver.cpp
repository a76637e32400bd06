/*
 * Steers and paces a VehicleController by writing its inputs on each fixed update. FixedUpdate
 * picks a goal (the chase target first, then the route), works out a wanted speed from the
 * distance and the angle to it, and turns the speed error into throttle or brake. The controller's
 * `driver_` pointer, set here, is what makes it skip the player's controls while this component is
 * enabled.
 */
#include "platform/vehicle/AIDriver.hpp"

#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/time/Clock.hpp"
#include "platform/vehicle/VehicleController.hpp"

#include <algorithm>
#include <cmath>

namespace rr {

namespace {
constexpr float kSharpTurn = 35;  // degrees off the nose that count as a corner
}

VehicleController* AIDriver::Controller() const {
  if (VehicleController* v = vehicle.Get()) return v;
  return Owner().GetComponent<VehicleController>();
}

void AIDriver::OnEnable() {
  if (VehicleController* v = Controller()) v->driver_ = this;
}

void AIDriver::OnDisable() {
  // Another driver may have claimed the controller since, so only this driver's own claim is
  // cleared.
  if (VehicleController* v = Controller(); v && v->driver_ == this) v->driver_ = nullptr;
}

void AIDriver::FixedUpdate() {
  VehicleController* v = Controller();
  if (!v) return;
  // Claimed again on each step, as `vehicle` may have been pointed at another controller since
  // OnEnable.
  v->driver_ = this;
  const Transform& t = v->GetTransform();
  const Vec3 here = t.Position();

  bool finalPoint = true;
  Vec3 goal;
  if (SceneObject* target = chaseTarget.Get()) {
    goal = target->transform.Position();
  } else if (!route.empty()) {
    // Game code can set routeIndex or shorten the route, so it is brought back into range before
    // use.
    routeIndex = std::clamp(routeIndex, 0, static_cast<int>(route.size()) - 1);
    auto flatDistance = [&](Vec3 p) { return Length(Vec3{p.x - here.x, 0, p.z - here.z}); };
    while (flatDistance(route[static_cast<size_t>(routeIndex)]) < pointReach) {
      if (routeIndex + 1 < static_cast<int>(route.size())) ++routeIndex;
      else if (loopRoute) routeIndex = 0;
      else break;
      // After a wrap the search ends, or a loop with all its points within pointReach would never
      // leave this while.
      if (routeIndex == 0) break;
    }
    goal = route[static_cast<size_t>(routeIndex)];
    finalPoint = !loopRoute && routeIndex + 1 == static_cast<int>(route.size());
  } else {
    // Nothing to drive to: stand still.
    v->throttleInput = 0;
    v->brakeInput = 1;
    v->steerInput = 0;
    // Having no goal counts as arrived, so HasArrived is true then too.
    arrived_ = true;
    return;
  }

  // Where the goal lies, seen from the truck, on the ground plane.
  Vec3 local = t.InverseTransformDirection(goal - here);
  local.y = 0;
  const float distance = Length(local);
  const float angle = distance > 1e-3f ? std::atan2(local.x, local.z) * kRad2Deg : 0.0f;

  arrived_ = finalPoint && distance <= arriveDistance;
  v->driveDirection = 1;
  v->handbrakeInput = 0;
  v->steerInput = v->SteerTowards(goal);
  if (arrived_) {
    v->throttleInput = 0;
    v->brakeInput = 1;
    return;
  }
  float wanted = cruiseSpeed;
  if (finalPoint) {
    const float room = std::max(0.0f, distance - arriveDistance);
    // The speed from which planBraking just stops in the room left, v = sqrt(2*a*room), in km/h:
    // 30 m away with the defaults leaves 28 m, so 14 m/s or 50.4 km/h.
    wanted = std::min(wanted, std::sqrt(2 * std::max(0.1f, planBraking) * room) * 3.6f);
  }
  if (std::fabs(angle) > kSharpTurn) wanted = std::min(wanted, cornerSpeed);
  const float error = wanted - v->ForwardSpeed();
  if (v->ForwardSpeed() < -2) {
    // Still rolling backwards (after backing off): stop before driving on.
    v->throttleInput = 0;
    v->brakeInput = 1;
  } else if (error > 0) {
    // Full throttle from 10 km/h short, and at least 0.2 so that the truck does not stall just
    // under the wanted speed.
    v->throttleInput = std::clamp(error / 10, 0.2f, 1.0f);
    v->brakeInput = 0;
  } else if (error < -3) {
    // Up to 3 km/h too fast it only coasts, which keeps it from switching between pedals; 6 km/h
    // over brakes at 0.4.
    v->throttleInput = 0;
    v->brakeInput = std::clamp(-error / 15, 0.0f, 1.0f);
  } else {
    v->throttleInput = 0;
    v->brakeInput = 0;
  }
}

void AIDriver::Reflect(TypeBuilder<AIDriver>& t) {
  t.Field("vehicle", &AIDriver::vehicle)
      .Field("chaseTarget", &AIDriver::chaseTarget)
      .Field("route", &AIDriver::route)
      .Field("loopRoute", &AIDriver::loopRoute)
      .Field("routeIndex", &AIDriver::routeIndex)
      .Field("cruiseSpeed", &AIDriver::cruiseSpeed)
      .Field("cornerSpeed", &AIDriver::cornerSpeed)
      .Field("arriveDistance", &AIDriver::arriveDistance)
      .Field("pointReach", &AIDriver::pointReach)
      .Field("planBraking", &AIDriver::planBraking)
      .Op("SetChaseTarget", &AIDriver::SetChaseTarget)
      .Op("ClearChaseTarget", &AIDriver::ClearChaseTarget)
      .Op("HasArrived", &AIDriver::HasArrived);
}

}  // namespace rr
