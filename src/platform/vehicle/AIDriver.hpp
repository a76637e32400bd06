// Drives its VehicleController towards a chase target, or else along a route of points, using
// nothing but the controller's inputs (throttle, brake, steer, drive direction), once per
// physics step. It plans its speed so it can stop `arriveDistance` short of a chase target or
// of the route's last point, slows for sharp turns, and holds the brake once it has arrived.
// While it is enabled the controller ignores the player's controls; disabling it leaves the
// inputs as they were, for game code to take over (an opponent backing off after a clash).
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/Math.hpp"
#include "platform/engine/core/TypeRegistry.hpp"

#include <vector>

namespace rr {

class VehicleController;

class AIDriver : public Component {
 public:
  Ref<VehicleController> vehicle;  // the controller on this object when empty
  Ref<SceneObject> chaseTarget;    // followed when set
  std::vector<Vec3> route;         // world points, driven in order when there is no target
  bool loopRoute = false;
  int routeIndex = 0;        // the point it heads for
  float cruiseSpeed = 60;    // km/h
  float cornerSpeed = 25;    // km/h while the target is well off to the side
  float arriveDistance = 2;  // metres
  float pointReach = 5;      // metres: a route point counts as passed this close
  float planBraking = 3.5f;  // m/s^2 it plans to slow down with

  void SetChaseTarget(Ref<SceneObject> target) { chaseTarget = target; }
  void ClearChaseTarget() { chaseTarget.Reset(); }
  // True when it stands within arriveDistance of its target or the route's end.
  bool HasArrived() const { return arrived_; }

  void OnEnable() override;
  void OnDisable() override;
  void FixedUpdate() override;

  static void Reflect(TypeBuilder<AIDriver>& t);

 private:
  VehicleController* Controller() const;
  bool arrived_ = false;
};

}  // namespace rr
