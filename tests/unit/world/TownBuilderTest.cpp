// The town from its layout file: what the shipped layout builds, that one seed gives one town,
// and broken layouts reported with the file and the JSON pointer.
#include "platform/engine/core/World.hpp"
#include "platform/engine/presentation/MeshRenderer.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/RigidBody.hpp"
#include "support/TestWorld.hpp"
#include "world/TownBuilder.hpp"
#include "world/WaypointFollower.hpp"
#include "world/WaypointManager.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace rr::test {
namespace {

// Builds towns with TownBuilder in throwaway worlds and checks the counts, the behaviour of cars
// and passengers, repeatability and the layout errors. Build() sets the level on a detached object
// and attaches it last, because attaching is what reads the layout and builds: the first test
// reads the counts without a single step. Problems in the layout land in the world's data errors,
// while TownBuilder::Read, used on its own, returns them in a list.
TownBuilder* Build(TestWorld& t) {
  SceneObject* level = t.Create("Level");
  SceneObject* o = t.world().NewDetachedObject("Town");
  auto* b = o->AddComponent<TownBuilder>();
  b->level = level;
  t.world().AttachToScene(o, nullptr);
  return b;
}

TEST(TownBuilderTest, TheShippedLayoutBuildsItsRoadsBuildingsAndPaths) {
  TestWorld t;
  TownBuilder* b = Build(t);
  ASSERT_TRUE(t.world().DataErrors().empty()) << t.world().DataErrors()[0];
  const TownBuilder::Counts& n = b->Built();
  EXPECT_EQ(n.roads, 185);      // 5 x 5 junctions and 160 straight tiles
  EXPECT_EQ(n.buildings, 221);  // 14 blocks of 16 tiles, less three bus stops
  EXPECT_EQ(n.cars, 16);
  EXPECT_EQ(n.walkers, 24);
  EXPECT_EQ(n.passengers, 4);
  EXPECT_EQ(n.paths, 16 + 24) << "one path per car and per walker";
  EXPECT_EQ(n.coins + n.crates, 0) << "no templates given";
  EXPECT_GT(n.routePoints, 200);
  // Every car runs on a path of its own that starts where it stands.
  for (WaypointFollower* f : t.world().FindObjectsOfType<WaypointFollower>()) {
    ASSERT_TRUE(f->waypointManager);
    ASSERT_FALSE(f->smoothPath.empty()) << f->Owner().Name();
    EXPECT_LT(Distance(f->smoothPath.front().position, f->GetTransform().Position()), 0.01f) << f->Owner().Name();
  }
}

// A box tagged "Player", a body that floats where it is put, standing in for the truck.
SceneObject* Truck(TestWorld& t, Vec3 at) {
  SceneObject* truck = t.Create("Truck");
  truck->SetTag("Player");
  truck->transform.SetPosition(at);
  auto* body = truck->AddComponent<RigidBody>();
  body->affectedByGravity = false;
  body->mass = 8000;
  t.Create("Body", truck)->AddComponent<Collider>()->size = {2.4f, 2.5f, 6};
  return truck;
}

TEST(TownBuilderTest, CarsWaitWhileTheTruckIsAheadAndPassengersWaveItIn) {
  TestWorld t;
  Build(t);
  t.Step();
  SceneObject* car = t.Find("Town/Traffic/Car 1");
  ASSERT_NE(car, nullptr);
  WaypointFollower* f = car->GetComponent<WaypointFollower>();
  // The truck's box is 2.5 m high, so with its centre 1.3 m up the underside stays 5 cm above the
  // car's own origin.
  const Vec3 ahead = car->transform.Position() + car->transform.Forward() * 7 + Vec3{0, 1.3f, 0};
  SceneObject* truck = Truck(t, ahead);
  t.Step(3);
  EXPECT_FALSE(f->Enabled()) << "stopped for the truck";
  // Progress is read once the car has stopped; an exact match a second later shows that it did not
  // creep.
  const float progress = f->pathProgress;
  t.Advance(1);
  EXPECT_EQ(f->pathProgress, progress);
  truck->transform.SetPosition({-500, 0, -500});
  t.Step(3);
  EXPECT_TRUE(f->Enabled()) << "on again";
  t.Advance(1);
  EXPECT_GT(f->pathProgress, progress) << "going on from where it stopped";

  SceneObject* passenger = t.Find("Town/People/Passenger 1");
  ASSERT_NE(passenger, nullptr);
  // The Ref turns false once the passenger is destroyed, which a raw pointer could not show;
  // marker must not be read after that.
  Ref<SceneObject> kept(passenger);
  SceneObject* marker = passenger->FindChild("HeadPanel");
  ASSERT_TRUE(marker && marker->ActiveSelf());
  truck->transform.SetPosition(passenger->transform.Position() + passenger->transform.Forward() * 6 + Vec3{0, 1.3f, 0});
  t.Step(3);
  EXPECT_FALSE(marker->ActiveSelf()) << "the marker hides when the truck arrives";
  EXPECT_TRUE(kept);
  t.Advance(2.1);
  EXPECT_FALSE(kept) << "the passenger has boarded";
}

TEST(TownBuilderTest, OneFileAndSeedGiveOneTown) {
  // Each call has a world of its own, closed on return, so only plain numbers leave it.
  auto heights = [] {
    TestWorld t;
    Build(t);
    std::vector<float> h;
    for (MeshRenderer* r : t.world().FindObjectsOfType<MeshRenderer>())
      if (r->Owner().Name().rfind("Building", 0) == 0) h.push_back(r->GetTransform().LossyScale().y);
    return h;
  };
  const std::vector<float> a = heights(), b = heights();
  ASSERT_EQ(a.size(), 221u);
  // The vectors are compared in order, so the buildings must also be found in the same sequence.
  EXPECT_EQ(a, b);
  // If all heights were equal, the match above would say little about the seed. The size check has
  // already ruled out an empty list, where these iterators could not be read.
  EXPECT_NE(*std::min_element(a.begin(), a.end()), *std::max_element(a.begin(), a.end()));
}

TEST(TownBuilderTest, BrokenLayoutsNameTheFileAndThePointer) {
  struct Case {
    const char* what;
    std::string text;
    std::string error;
  };
  // Pointers count from zero: /cars/loops/1/1 is the second point of the second loop, and [2, 2]
  // shares neither coordinate with [0, 0] before it. In the last case the straight way from [0, 1]
  // to [2, 1] passes [1, 1], the '#' block.
  const Case cases[] = {
      {"unknown tile", R"({"grid": ["+-+", "|X|", "+-+"]})", "town.json: /grid/1: unknown tile 'X' at column 1"},
      {"ragged rows", R"({"grid": ["+-+", "|#", "+-+"]})", "town.json: /grid/1: a row of 2 tiles, the first has 3"},
      {"path off the road",
       R"({"grid": ["+-+", "|#|", "+-+"], "cars": {"count": 1, "loops": [[[0, 0], [0, 2], [2, 2], [2, 0]], [[0, 0], [2, 2]]]}})",
       "town.json: /cars/loops/1/1: [2, 2] is not in line with [0, 0]"},
      {"a coin off the route", R"({"grid": ["+-+", "|#|", "+-+"], "route": [[0, 0], [0, 2]], "coins": [[2, 1]]})",
       "town.json: /coins/0: [2, 1] is not on the route"},
      {"a route across a block", R"({"grid": ["+-+", "|#|", "+-+"], "route": [[0, 1], [2, 1]]})",
       "town.json: /route/1: the way from [0, 1] leaves the road at [1, 1]"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> errors;
    EXPECT_FALSE(TownBuilder::Read(c.text, "town.json", errors)) << c.what;
    ASSERT_FALSE(errors.empty()) << c.what;
    // Only the first error is compared, so a layout may report more.
    EXPECT_EQ(errors[0], c.error) << c.what;
  }
}

TEST(TownBuilderTest, ABrokenFileInTheSceneIsADataErrorAndBuildsNothing) {
  TestWorld t({.realAssets = false});
  // Build names no layout file, so the builder takes data/town.json, the one written here with a
  // row too short.
  t.WriteAsset("data/town.json", R"({"grid": ["+-+", "|#", "+-+"]})");
  TownBuilder* b = Build(t);
  ASSERT_EQ(t.world().DataErrors().size(), 1u);
  EXPECT_EQ(t.world().DataErrors()[0], "data/town.json: /grid/1: a row of 2 tiles, the first has 3");
  EXPECT_EQ(b->Built().roads, 0);
}

}  // namespace
}  // namespace rr::test
