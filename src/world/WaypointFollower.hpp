// Moves its object along a WaypointManager's smoothed path from the first point to the last
// in totalPathLength / speed seconds, each leg between consecutive points taking the same time,
// and stops at the last point. The path is copied when the component is enabled, so later
// changes of the manager's nodes reach a running follower only when it is enabled again.
// Progress stays within 0..1 whatever the speed (a negative or NaN speed holds it still).
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "world/MovementStartType.hpp"
#include "world/Waypoint.hpp"
#include "world/WaypointManager.hpp"

#include <vector>

class WaypointFollower : public rr::Component {
 public:
  MovementStartType movementStartType = MovementStartType::None;
  rr::Ref<WaypointManager> waypointManager;
  float speed = 5;
  float pathProgress = 0;
  bool alignToPath = true;
  bool useLocalRotation = true;
  std::vector<Waypoint> smoothPath;
  float totalPathLength = 0;

  void OnEnable() override;
  void OnStart() override;
  void Update() override;

  // Progress 0 and the object on the first point.
  void ResetMovement();
  // True once the follower has reached the last point.
  bool Arrived() const { return smoothPath.size() >= 2 && pathProgress >= 1; }

  static void Reflect(rr::TypeBuilder<WaypointFollower>& t);

 private:
  void StartMovement();
  void PlaceAt(float progress);
};
