/*
 * Picks random spots in a rectangle, rejects those too close to the route or to an earlier copy,
 * and hands the rest to instanced renderers. OnCreate does it in one pass: it gathers the route's
 * points, fills one placement list per item, then makes a child object for each list that is not
 * empty. GroundDistance serves both distance tests and ignores height.
 */
#include "world/SceneryScatter.hpp"

#include "platform/engine/core/Random.hpp"
#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/core/World.hpp"
#include "platform/engine/presentation/MeshInstances.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Distance across the ground (x and z) from p to the segment a-b.
float GroundDistance(rr::Vec3 p, rr::Vec3 a, rr::Vec3 b) {
  const float dx = b.x - a.x, dz = b.z - a.z;
  const float len2 = dx * dx + dz * dz;
  // t is the nearest point's place along the segment. For a (0, 0), b (10, 0) and p (5, 3) it is
  // 50 / 100 = 0.5, and the distance comes out as 3. A segment without length uses t = 0, which
  // measures to the point a.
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
  std::vector<std::vector<rr::MeshPlacement>> sets(items.size());
  // The casts turn a negative seed into a well-defined unsigned value, and the + 1 keeps seed 0
  // from giving a zero state.
  rr::RandomSource rng(uint64_t(uint32_t(seed)) * 0x9e3779b97f4a7c15ULL + 1);
  const rr::Vec3 centre = GetTransform().Position();
  std::vector<rr::Vec3> spots;
  // Rejection sampling with a bounded number of tries, so a crowded area ends rather than spins.
  for (int tries = 0; tries < count * 12 && placed_ < count; ++tries) {
    const rr::Vec3 p{centre.x + rng.Float(-0.5f, 0.5f) * areaSize.x, centre.y,
                     centre.z + rng.Float(-0.5f, 0.5f) * areaSize.z};
    // The random draws of a try are made before its tests, so a rejected try uses up as many
    // numbers as an accepted one and the later candidates do not shift.
    float pick = rng.Float(0, total);
    const float yaw = rng.Float(0, 360);
    const float grow = rng.Float(0, 1);
    const float shade = 1 - tintSpread * rng.Float(0, 1);
    bool clear = true;
    for (size_t i = 0; clear && i + 1 < path.size(); ++i) clear = GroundDistance(p, path[i], path[i + 1]) >= clearance;
    // A route with one point has no legs, so the point itself is kept clear.
    if (clear && path.size() == 1) clear = GroundDistance(p, path[0], path[0]) >= clearance;
    for (size_t i = 0; clear && i < spots.size(); ++i) clear = GroundDistance(p, spots[i], spots[i]) >= spacing;
    if (!clear) continue;
    size_t kind = 0;
    for (size_t i = 0; i < items.size(); ++i) {
      if (!items[i].model || items[i].weight <= 0) continue;
      // With weights 3 and 1 a pick of 3.5 becomes 0.5, then -0.5, and takes the second item.
      // Setting kind before the test lets the last usable item win if rounding leaves the pick at
      // 0 or above.
      kind = i;
      if ((pick -= items[i].weight) < 0) break;
    }
    const ScatterItem& item = items[kind];
    const float s = item.minScale + (item.maxScale - item.minScale) * grow;
    // Placements are relative to the set's object, which sits at this one's pose unrotated.
    sets[kind].push_back({p - centre, {0, yaw, 0}, {s, s, s}, {shade, shade, shade, 1}});
    spots.push_back(p);
    ++placed_;
  }
  for (size_t i = 0; i < items.size(); ++i) {
    if (sets[i].empty()) continue;
    rr::SceneObject* o = world.CreateObject("Set" + std::to_string(i), &Owner());
    o->transform.SetPosition(centre);
    // The rotation is reset in world space, so a turned owner does not swing the spots away from
    // the places that were tested.
    o->transform.SetRotation(rr::Quat::Identity());
    o->transform.SetLocalScale({1, 1, 1});
    auto* set = o->AddComponent<rr::MeshInstances>();
    set->model = items[i].model;
    set->material = items[i].material;
    set->castShadows = castShadows;
    set->drawDistance = drawDistance;
    set->SetPlacements(std::move(sets[i]));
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
      .Field("castShadows", &SceneryScatter::castShadows)
      .Field("drawDistance", &SceneryScatter::drawDistance)
      .Field("tintSpread", &SceneryScatter::tintSpread);
}
