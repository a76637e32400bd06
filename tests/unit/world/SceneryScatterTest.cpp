// The scenery scatter: the same seed gives the same land, a new seed another; nothing lands
// near the route or on another copy; items come up by their weights; each item's copies are
// the placements of one instanced set.
#include "platform/engine/presentation/MeshInstances.hpp"
#include "support/TestWorld.hpp"
#include "world/SceneryScatter.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace rr::test {
namespace {

// A level's scatter round an L-shaped route, as the levels write it.
std::string Scene(int seed, int count, const char* rockWeight = "1", int spacing = 6) {
  return std::string(R"({ "objects": [
    { "id": "route", "name": "Route", "children": [
        { "name": "W1", "transform": { "position": [0, 1, 0] } },
        { "name": "W2", "transform": { "position": [0, 1, -200] } },
        { "name": "W3", "transform": { "position": [-150, 1, -200] } } ] },
    { "name": "Scenery", "transform": { "position": [-50, -12, -100] }, "components": [
      { "type": "SceneryScatter", "fields": {
        "seed": )") + std::to_string(seed) + R"(, "count": )" + std::to_string(count) + R"(,
        "areaSize": [400, 0, 400], "clearance": 30, "spacing": )" + std::to_string(spacing) + R"(, "route": { "ref": "route" },
        "items": [ { "model": { "asset": "models/scenery/pine.glb" }, "weight": 3 },
                   { "model": { "asset": "models/scenery/rock.glb" }, "weight": )" + rockWeight + R"(,
                     "minScale": 0.5, "maxScale": 2 } ] } } ] } ] })";
}

struct Spot {
  Vec3 at;
  std::string model;
  float scale;
};

std::vector<Spot> Spots(TestWorld& tw) {
  std::vector<Spot> out;
  for (SceneObject* c : tw.Find("Scenery")->transform.Children()) {
    auto* set = c->GetComponent<MeshInstances>();
    EXPECT_TRUE(set && set->model);
    if (!set) continue;
    EXPECT_FALSE(set->castShadows);
    for (const MeshPlacement& p : set->placements)
      out.push_back({c->transform.Position() + p.position, set->model.Path(), p.scale.x});
  }
  return out;
}

float DistanceToSegment(Vec3 p, Vec3 a, Vec3 b) {
  const float dx = b.x - a.x, dz = b.z - a.z;
  float t = ((p.x - a.x) * dx + (p.z - a.z) * dz) / (dx * dx + dz * dz);
  t = std::fmax(0.0f, std::fmin(1.0f, t));
  return std::hypot(a.x + dx * t - p.x, a.z + dz * t - p.z);
}

TEST(SceneryScatterTest, ASeedGivesOneLandClearOfTheRoute) {
  // One world at a time: each build is read and its world closed before the next.
  auto build = [](int seed) {
    TestWorld tw;
    EXPECT_TRUE(tw.LoadScene(Scene(seed, 150)));
    EXPECT_EQ(tw.Find("Scenery")->GetComponent<SceneryScatter>()->Placed(), 150);
    return Spots(tw);
  };
  const auto sa = build(7), sb = build(7), sc = build(8);
  ASSERT_EQ(sa.size(), 150u);
  ASSERT_EQ(sb.size(), sa.size());
  int rocks = 0, moved = 0;
  for (size_t i = 0; i < sa.size(); ++i) {
    EXPECT_EQ(sa[i].at.x, sb[i].at.x);
    EXPECT_EQ(sa[i].at.z, sb[i].at.z);
    EXPECT_EQ(sa[i].model, sb[i].model);
    EXPECT_FLOAT_EQ(sa[i].at.y, -12);
    EXPECT_GE(DistanceToSegment(sa[i].at, {0, 0, 0}, {0, 0, -200}), 30);
    EXPECT_GE(DistanceToSegment(sa[i].at, {0, 0, -200}, {-150, 0, -200}), 30);
    EXPECT_LE(std::fabs(sa[i].at.x + 50), 200);
    EXPECT_LE(std::fabs(sa[i].at.z + 100), 200);
    for (size_t j = 0; j < i; ++j) EXPECT_GE(std::hypot(sa[i].at.x - sa[j].at.x, sa[i].at.z - sa[j].at.z), 6);
    if (sa[i].model.find("rock") != std::string::npos) {
      ++rocks;
      EXPECT_GE(sa[i].scale, 0.5f);
      EXPECT_LE(sa[i].scale, 2.0f);
    }
    if (i < sc.size() && (sa[i].at.x != sc[i].at.x || sa[i].at.z != sc[i].at.z)) ++moved;
  }
  // Weights 3 : 1 over 150 draws.
  EXPECT_GT(rocks, 20);
  EXPECT_LT(rocks, 60);
  EXPECT_GT(moved, 140);
}

TEST(SceneryScatterTest, ACrowdedAreaEndsShortAndAZeroWeightNeverComesUp) {
  TestWorld tw;
  // 40 m apart, a 400 m square less the route's strip holds well under a hundred.
  ASSERT_TRUE(tw.LoadScene(Scene(3, 2000, "0", 40)));
  const auto spots = Spots(tw);
  EXPECT_LT(spots.size(), 100u);
  EXPECT_GT(spots.size(), 20u);
  for (const Spot& s : spots) EXPECT_EQ(s.model.find("rock"), std::string::npos);
}

}  // namespace
}  // namespace rr::test
