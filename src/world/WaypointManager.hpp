// A path made of this object's child nodes: their world poses, in child order, are the
// waypoints, read again when the component is enabled and every frame. GetSmoothPath() gives
// the path as it is (Linear) or with every leg bent into a quadratic arc that bulges sideways
// by smoothnessFactor metres, pathResolution points inserted per leg (0..100).
//
// Authoring: with the developer inspector open, Left Shift + A adds a child node at the origin.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "world/Waypoint.hpp"
#include "world/WaypointType.hpp"

#include <cstdint>
#include <vector>

class WaypointManager : public rr::Component {
 public:
  static constexpr int32_t kMaxResolution = 100;

  WaypointType waypointType = WaypointType::Linear;
  int32_t pathResolution = 10;
  float smoothnessFactor = 1;

  const std::vector<Waypoint>& Waypoints() const { return waypoints; }

  void OnEnable() override;
  void Update() override;

  // Linear: the waypoints themselves (the caller copies what it keeps); otherwise a new list
  // of n + (n - 1) * pathResolution points.
  const std::vector<Waypoint>& GetSmoothPath();
  void RemoveLastWaypoint();

  static void Reflect(rr::TypeBuilder<WaypointManager>& t);

 private:
  void ReadWaypoints();
  void AddWaypointNode();

  std::vector<Waypoint> waypoints;
  std::vector<Waypoint> smooth_;
};
