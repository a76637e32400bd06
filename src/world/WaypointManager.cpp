/*
 * Rebuilds the waypoint list from the child objects and derives the smoothed path from it on
 * request. The children are the source of truth, so code that adds or removes a waypoint has to
 * change the children as well as the list. GetSmoothPath returns a reference to a member list that
 * later reads or calls refill, so callers copy what they keep.
 */
#include "world/WaypointManager.hpp"

#include "platform/engine/core/DevTools.hpp"
#include "platform/engine/core/InputState.hpp"
#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/core/World.hpp"

#include <algorithm>
#include <string>

void WaypointManager::OnEnable() { ReadWaypoints(); }

void WaypointManager::Update() {
  ReadWaypoints();
  // Left Shift is boost and A steers left: the shortcut works only while authoring.
  if (rr::DevTools::InspectorOpen() && rr::Input::Held("LeftShift") && rr::Input::Pressed("A")) AddWaypointNode();
}

void WaypointManager::ReadWaypoints() {
  waypoints.clear();
  for (rr::SceneObject* c : GetTransform().Children())
    if (c) waypoints.emplace_back(c->transform.Position(), c->transform.Rotation());
}

void WaypointManager::AddWaypointNode() {
  rr::SceneObject* node =
      rr::World::Current().CreateObject("Waypoint " + std::to_string(waypoints.size() + 1), &Owner());
  node->transform.SetPositionAndRotation({0, 0, 0}, rr::Quat::Identity());
  ReadWaypoints();
}

const std::vector<Waypoint>& WaypointManager::GetSmoothPath() {
  if (waypointType == WaypointType::Linear || waypoints.empty()) return waypoints;
  // A negative resolution would turn into a huge size_t in the reserve below.
  const int32_t res = std::clamp(pathResolution, int32_t{0}, kMaxResolution);
  smooth_.clear();
  // Three waypoints at resolution 10 give 3 + 2 * 10 = 23 points. The empty list has already
  // returned, so size() - 1 cannot wrap.
  smooth_.reserve(waypoints.size() + (waypoints.size() - 1) * static_cast<size_t>(res));
  for (size_t k = 0; k + 1 < waypoints.size(); ++k) {
    const Waypoint& a = waypoints[k];
    const Waypoint& b = waypoints[k + 1];
    smooth_.push_back(a);
    rr::Vec3 side = rr::Cross(b.position - a.position, rr::Vec3::Up());
    // A vertical leg has no sideways direction: the cross product is zero and the leg stays
    // straight.
    const float len = rr::Length(side);
    side = len > 0.00001f ? side / len : rr::Vec3{0, 0, 0};
    // The control point of the arc; the curve passes halfway to it, so a factor of 1 bends the
    // leg's middle by 0.5.
    const rr::Vec3 c = (a.position + b.position) / 2.0f + side * smoothnessFactor;
    for (int32_t i = 1; i <= res; ++i) {
      // Stays strictly between 0 and 1, as the leg's end points are added separately.
      const float t = static_cast<float>(i) / static_cast<float>(res + 1);
      const float u = 1 - t;
      const rr::Vec3 p = a.position * (u * u) + c * (2 * u * t) + b.position * (t * t);
      smooth_.emplace_back(p, rr::Slerp(a.rotation, b.rotation, t));
    }
  }
  smooth_.push_back(waypoints.back());
  return smooth_;
}

void WaypointManager::RemoveLastWaypoint() {
  if (waypoints.empty()) return;
  waypoints.pop_back();
  const auto& children = GetTransform().Children();
  if (!children.empty()) rr::World::Current().DestroyImmediate(children.back());
}

void WaypointManager::Reflect(rr::TypeBuilder<WaypointManager>& t) {
  t.Field("waypointType", &WaypointManager::waypointType)
      .Field("pathResolution", &WaypointManager::pathResolution)
      .Field("smoothnessFactor", &WaypointManager::smoothnessFactor)
      .Op("RemoveLastWaypoint", &WaypointManager::RemoveLastWaypoint);
}
