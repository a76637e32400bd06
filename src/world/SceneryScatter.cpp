#include "world/SceneryScatter.hpp"

#include "platform/engine/core/Random.hpp"
#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/core/World.hpp"
#include "platform/engine/presentation/MeshRenderer.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Distance across the ground (x and z) from p to the segment a-b.
float GroundDistance(rr::Vec3 p, rr::Vec3 a, rr::Vec3 b) {
  const float dx = b.x - a.x, dz = b.z - a.z;
  const float len2 = dx * dx + dz * dz;
  float t = len2 > 0 ? ((p.x - a.x) * dx + (p.z - a.z) * dz) / len2 : 0;
  t = std::clamp(t, 0.0f, 1.0f);
  const float ex = a.x + dx * t - p.x, ez = a.z + dz * t - p.z;
  return std::sqrt(ex * ex + ez * ez);
}

}  // namespace

void ScatterItem::Reflect(rr::RecordBuilder<ScatterItem>& r) {
  r.Field("model", &ScatterItem::model)
      .Field("material", &ScatterItem::material)
      .Field("weight", &ScatterItem::weight)
      .Field("minScale", &ScatterItem::minScale)
      .Field("maxScale", &ScatterItem::maxScale);
}

void SceneryScatter::OnCreate() {
  placed_ = 0;
  float total = 0;
  for (const ScatterItem& i : items)
    if (i.model && i.weight > 0) total += i.weight;
  if (total <= 0 || count <= 0) return;

  std::vector<rr::Vec3> path;
  if (route)
    for (rr::SceneObject* c : route->transform.Children()) path.push_back(c->transform.Position());

  rr::World& world = rr::World::Current();
  rr::RandomSource rng(uint64_t(uint32_t(seed)) * 0x9e3779b97f4a7c15ULL + 1);
  const rr::Vec3 centre = GetTransform().Position();
  std::vector<rr::Vec3> spots;
  // Rejection sampling with a bounded number of tries, so a crowded area ends rather than spins.
  for (int tries = 0; tries < count * 12 && placed_ < count; ++tries) {
    const rr::Vec3 p{centre.x + rng.Float(-0.5f, 0.5f) * areaSize.x, centre.y,
                     centre.z + rng.Float(-0.5f, 0.5f) * areaSize.z};
    float pick = rng.Float(0, total);
    const float yaw = rng.Float(0, 360);
    const float grow = rng.Float(0, 1);
    bool clear = true;
    for (size_t i = 0; clear && i + 1 < path.size(); ++i) clear = GroundDistance(p, path[i], path[i + 1]) >= clearance;
    if (clear && path.size() == 1) clear = GroundDistance(p, path[0], path[0]) >= clearance;
    for (size_t i = 0; clear && i < spots.size(); ++i) clear = GroundDistance(p, spots[i], spots[i]) >= spacing;
    if (!clear) continue;
    const ScatterItem* item = nullptr;
    for (const ScatterItem& i : items) {
      if (!i.model || i.weight <= 0) continue;
      item = &i;
      if ((pick -= i.weight) < 0) break;
    }
    const float s = item->minScale + (item->maxScale - item->minScale) * grow;
    rr::SceneObject* o = world.CreateObject("Scatter" + std::to_string(placed_), &Owner());
    o->transform.SetPosition(p);
    o->transform.SetEuler({0, yaw, 0});
    o->transform.SetLocalScale({s, s, s});
    auto* r = o->AddComponent<rr::MeshRenderer>();
    r->model = item->model;
    r->material = item->material;
    r->castShadows = castShadows;
    spots.push_back(p);
    ++placed_;
  }
}

void SceneryScatter::Reflect(rr::TypeBuilder<SceneryScatter>& t) {
  t.Field("items", &SceneryScatter::items)
      .Field("seed", &SceneryScatter::seed)
      .Field("count", &SceneryScatter::count)
      .Field("areaSize", &SceneryScatter::areaSize)
      .Field("clearance", &SceneryScatter::clearance)
      .Field("spacing", &SceneryScatter::spacing)
      .Field("route", &SceneryScatter::route)
      .Field("castShadows", &SceneryScatter::castShadows);
}
