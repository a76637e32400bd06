// Stuck detection and reset of the player's truck.
//
// Every frame it tests the truck through the kit's readouts and keeps the six results as flags:
// speed value below 1, throttle above 0.1, engine above 3000 RPM, no wheel on the ground, some
// wheel turning faster than 100 RPM either way, and the up axis tilted more than about 45.6°
// from world up. The truck is stuck when no wheel is on the ground and any of the other five
// holds. Stuck frames add their scaled time to `stuckTimer`; any other frame sets it back to 0.
// At `maxStuckTime` the truck is reset and the timer starts over.
//
// The reset (also on demand) lifts the controller's object 2 m, sets it upright with its
// heading kept, stops its body and logs the flags of the last test. The heading is the
// direction the truck's nose points along the ground, so a truck on its roof or its side keeps
// the way it was going; a truck standing on its nose or tail takes it from where its roof or
// belly faces.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/Math.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/vehicle/VehicleController.hpp"
#include "platform/vehicle/Wheel.hpp"

#include <vector>

class VehicleTransformReset : public rr::Component {
 public:
  rr::Ref<rr::VehicleController> carController;
  std::vector<rr::Ref<rr::Wheel>> wheels;
  float stuckTimer = 0;
  float maxStuckTime = 6;
  bool lowSpeed = false;
  bool accelerating = false;
  bool highRPM = false;
  bool badOrientation = false;
  bool notGrounded = false;
  bool wheelsSpinning = false;

  // Takes the controller on this object and its full wheel list.
  void OnStart() override;
  // The stuck test, then the timer.
  void Update() override;

  void ResetVehicle();
  // Recomputes `notGrounded` from `wheels` and returns it.
  bool IsVehicleGrounded();

  // The heading of a rotation in degrees [0, 360): where its forward axis points along the
  // ground (its up axis, for a forward axis within about 6° of vertical).
  static float HeadingOf(rr::Quat rotation);

  static void Reflect(rr::TypeBuilder<VehicleTransformReset>& t);

 protected:
  // Runs the six tests; true when the truck counts as stuck.
  bool TestStuck();
};
