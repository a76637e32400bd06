/*
 * Tracks one player for a top-down map and turns world positions into view coordinates. Follow
 * caches centre and heading, which MapPoint then reads, so its answers are as fresh as the last
 * Follow.
 */
#include "platform/engine/presentation/MinimapController.hpp"

#include "platform/engine/core/World.hpp"

#include <cmath>

namespace rr {

void MinimapController::SetPlayer(Ref<SceneObject> p) {
  player = p;
  Follow();
}

void MinimapController::Follow() {
  SceneObject* p = player.Get();
  if (!p) return;
  Vec3 pos = p->transform.Position();
  center_ = {pos.x, pos.z};
  Vec3 f = p->transform.Forward();
  // Forward (1, 0, 0) gives 90 degrees; a vertical forward has no ground direction, so the old
  // heading stays.
  if (f.x != 0 || f.z != 0) heading_ = std::atan2(f.x, f.z) * kRad2Deg;
}

Vec2 MinimapController::MapPoint(Vec3 world) const {
  float dx = world.x - center_.x, dz = world.z - center_.y;
  if (rotateWithPlayer) {
    // At heading 90, a point 10 ahead (dx 10, dz 0) becomes (0, 10), straight up the map.
    float a = -heading_ * kDeg2Rad;
    float rx = dx * std::cos(a) + dz * std::sin(a);
    float rz = -dx * std::sin(a) + dz * std::cos(a);
    dx = rx, dz = rz;
  }
  // Avoids dividing by zero or mirroring the map.
  float s = viewSize > 0 ? viewSize : 1;
  return {dx / s, dz / s};
}

MinimapController* MinimapController::Current() {
  World* w = World::CurrentOrNull();
  if (!w) return nullptr;
  for (MinimapController* m : w->FindObjectsOfType<MinimapController>())
    if (m->IsActiveAndEnabled()) return m;
  return nullptr;
}

void MinimapController::Reflect(TypeBuilder<MinimapController>& t) {
  t.Field("player", &MinimapController::player)
      .Field("viewSize", &MinimapController::viewSize)
      .Field("rotateWithPlayer", &MinimapController::rotateWithPlayer)
      .Op("SetPlayer", &MinimapController::SetPlayer);
}

}  // namespace rr
