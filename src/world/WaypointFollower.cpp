/*
 * Moves the object by turning one progress value from 0 to 1 into a place on a list of path
 * points. Enabling copies the list and sums its length, StartMovement sets progress to 0, and
 * Update advances it and has PlaceAt set the pose. The length only sets the pace, because PlaceAt
 * finds its leg by point index rather than by distance.
 */
#include "world/WaypointFollower.hpp"

#include "platform/engine/core/Log.hpp"
#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/time/Clock.hpp"

#include <algorithm>
#include <cmath>

void WaypointFollower::OnEnable() {
  WaypointManager* manager = waypointManager.Get();
  if (!manager) {
    rr::Log::Error("WaypointManager not assigned!");
    return;
  }
  smoothPath = manager->GetSmoothPath();  // a copy, also of a Linear manager's own list
  if (smoothPath.empty()) {
    rr::Log::Error("No waypoints found in WaypointManager!");
  } else {
    totalPathLength = 0;
    for (size_t i = 1; i < smoothPath.size(); ++i)
      totalPathLength += rr::Distance(smoothPath[i - 1].position, smoothPath[i].position);
  }
  // Comes after the copy because StartMovement checks the size of smoothPath.
  if (movementStartType == MovementStartType::OnActivate) StartMovement();
}

void WaypointFollower::OnStart() {
  if (movementStartType == MovementStartType::OnStart) StartMovement();
}

void WaypointFollower::StartMovement() {
  if (smoothPath.size() < 2) {
    rr::Log::Warn("Not enough waypoints to start movement!");
    return;
  }
  pathProgress = 0;
}

void WaypointFollower::Update() {
  if (movementStartType == MovementStartType::None || smoothPath.empty()) return;
  // Guards the division below: a single point, or points that all coincide, give a length of 0.
  if (totalPathLength <= 0) {
    rr::Log::Error("Total path length or smooth path is invalid!");
    return;
  }
  // With speed 5, a length of 50 and a 0.02 s frame, the step is 0.002, so the whole path takes
  // 500 frames or 10 s.
  const float next = pathProgress + speed * rr::Clock::Delta() / totalPathLength;
  // A NaN step keeps the last good progress; a negative one cannot go below the first point.
  if (!std::isnan(next)) pathProgress = std::clamp(next, 0.0f, 1.0f);
  // A NaN already in pathProgress would make every later step NaN too, so it restarts from 0.
  if (std::isnan(pathProgress)) pathProgress = 0;
  PlaceAt(pathProgress);
}

void WaypointFollower::ResetMovement() {
  pathProgress = 0;
  if (!smoothPath.empty()) GetTransform().SetPosition(smoothPath.front().position);
}

void WaypointFollower::PlaceAt(float progress) {
  const size_t n = smoothPath.size();
  if (n < 2) return;
  // Five points at progress 0.6 give f = 2.4: 0.4 of the way from point 2 to point 3. At progress
  // 1, i and j are both the last point.
  const float f = static_cast<float>(n - 1) * progress;
  const size_t i = std::min(static_cast<size_t>(std::floor(f)), n - 1);
  const size_t j = std::min(i + 1, n - 1);
  const float t = std::clamp(f - static_cast<float>(i), 0.0f, 1.0f);
  const rr::Vec3 a = smoothPath[i].position;
  const rr::Vec3 b = smoothPath[j].position;
  rr::Transform& tr = GetTransform();
  tr.SetPosition(a + (b - a) * t);
  if (!alignToPath) return;
  const rr::Vec3 d = b - a;
  const float len = rr::Length(d);
  const rr::Vec3 dir = len > 0.00001f ? d / len : rr::Vec3{0, 0, 0};
  const rr::Quat facing = rr::Quat::LookRotation(dir, rr::Vec3::Up());
  if (useLocalRotation) tr.SetLocalRotation(facing);
  else tr.SetRotation(facing);
}

void WaypointFollower::Reflect(rr::TypeBuilder<WaypointFollower>& t) {
  t.Field("movementStartType", &WaypointFollower::movementStartType)
      .Field("waypointManager", &WaypointFollower::waypointManager)
      .Field("speed", &WaypointFollower::speed)
      .Field("pathProgress", &WaypointFollower::pathProgress)
      .Field("alignToPath", &WaypointFollower::alignToPath)
      .Field("useLocalRotation", &WaypointFollower::useLocalRotation)
      .Op("ResetMovement", &WaypointFollower::ResetMovement);
}
