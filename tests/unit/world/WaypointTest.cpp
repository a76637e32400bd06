// Paths from child nodes, their smoothing, and followers that move along them.
#include "platform/engine/core/DevTools.hpp"
#include "platform/engine/core/World.hpp"
#include "support/TestWorld.hpp"
#include "world/WaypointFollower.hpp"
#include "world/WaypointLoop.hpp"
#include "world/WaypointManager.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace rr::test {
namespace {

// Checks paths read from child nodes and the followers that move along them. Path() makes a
// manager with one child per point and steps the world once, because the manager picks up its
// nodes during a frame; followers already in that world get the same step. Follower() sets its
// fields on a detached object and attaches it last, since attaching is when it takes its copy of
// the path and measures it. The tests then step time and compare progress, position and log lines.
WaypointManager* Path(TestWorld& t, std::vector<Vec3> points, WaypointType type = WaypointType::Linear) {
  SceneObject* o = t.Create("Path");
  auto* m = o->AddComponent<WaypointManager>();
  m->waypointType = type;
  for (size_t i = 0; i < points.size(); ++i)
    t.Create("Waypoint " + std::to_string(i + 1), o)->transform.SetPosition(points[i]);
  t.Step();  // the manager reads its nodes every frame
  return m;
}

WaypointFollower* Follower(TestWorld& t, WaypointManager* m, float speed,
                           MovementStartType start = MovementStartType::OnStart) {
  SceneObject* o = t.world().NewDetachedObject("Car");
  auto* f = o->AddComponent<WaypointFollower>();
  f->waypointManager = m;
  f->speed = speed;
  f->movementStartType = start;
  t.world().AttachToScene(o, nullptr);
  return f;
}

// Quadratic curve with one control point. At t = 0.5 the ends weigh a quarter each and the control
// half, so a control 1 m to the side bends the leg by 0.5 m.
Vec3 Bezier(Vec3 a, Vec3 c, Vec3 b, float t) { return a * ((1 - t) * (1 - t)) + c * (2 * (1 - t) * t) + b * (t * t); }

void ExpectNear(Vec3 a, Vec3 b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
  EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

TEST(WaypointManagerTest, SmoothPathBendsEveryLegIntoASidewaysArc) {
  struct Case {
    const char* what;
    std::vector<Vec3> points;
    size_t count;
    Vec3 control;  // of the first leg
  };
  // Ten points go in between two waypoints, so a leg takes 11 entries and the path ends on one
  // more: 2 x 11 + 1 = 23, or 11 + 1 = 12. The control lies 1 m to the side of the leg's middle; a
  // leg of no length has no side, and its control stays on the point.
  const Case cases[] = {
      // A leg along +z crossed with up points along -x.
      {"three waypoints", {{0, 0, 0}, {0, 0, 10}, {10, 0, 10}}, 23, {-1, 0, 5}},
      {"coincident waypoints", {{3, 0, 3}, {3, 0, 3}}, 12, {3, 0, 3}},
  };
  for (const Case& c : cases) {
    TestWorld t;
    WaypointManager* m = Path(t, c.points, WaypointType::CircularSmooth);
    const std::vector<Waypoint> path = m->GetSmoothPath();
    ASSERT_EQ(path.size(), c.count) << c.what;
    for (size_t k = 0; k < c.points.size(); ++k) ExpectNear(path[k * 11].position, c.points[k], c.what);
    const Vec3 a = c.points[0], b = c.points[1];
    ExpectNear(path[1].position, Bezier(a, c.control, b, 1.0f / 11), c.what);
    ExpectNear(path[10].position, Bezier(a, c.control, b, 10.0f / 11), c.what);
    EXPECT_LT(path[5].position.x, a.x + 1e-4f) << c.what << ": bulges toward -x (or not at all)";
  }
}

TEST(WaypointManagerTest, ResolutionIsKeptWithinZeroToAHundred) {
  // One leg gives its two ends plus the resolution: -5 counts as 0 and gives 2, 1000 counts as 100
  // and gives 102.
  const std::pair<int32_t, size_t> cases[] = {{-5, 2}, {0, 2}, {1000, 102}};
  for (auto [res, count] : cases) {
    TestWorld t;
    WaypointManager* m = Path(t, {{0, 0, 0}, {0, 0, 10}}, WaypointType::CircularSmooth);
    m->pathResolution = res;
    EXPECT_EQ(m->GetSmoothPath().size(), count) << res;
  }
}

TEST(WaypointManagerTest, LinearPathIsTheWaypointsAndARunningFollowerKeepsItsCopy) {
  TestWorld t;
  WaypointManager* m = Path(t, {{0, 0, 0}, {0, 0, 10}, {10, 0, 10}});
  ASSERT_EQ(m->GetSmoothPath().size(), 3u);
  ExpectNear(m->GetSmoothPath()[1].position, {0, 0, 10}, "unchanged");
  WaypointFollower* f = Follower(t, m, 1);
  t.Advance(1);
  m->Owner().transform.Child(1)->transform.SetPosition({50, 0, 50});
  t.Step();
  ExpectNear(m->Waypoints()[1].position, {50, 0, 50}, "the manager sees its nodes");
  ExpectNear(f->smoothPath[1].position, {0, 0, 10}, "the follower keeps the path it took");
  EXPECT_NEAR(f->GetTransform().Position().x, 0, 1e-4f) << "still on the first straight leg";
}

TEST(WaypointManagerTest, RemoveLastWaypointDetachesTheNodeAtOnce) {
  TestWorld t;
  WaypointManager* m = Path(t, {{0, 0, 0}, {0, 0, 10}, {10, 0, 10}});
  m->RemoveLastWaypoint();
  EXPECT_EQ(m->Waypoints().size(), 2u);
  EXPECT_EQ(m->GetTransform().ChildCount(), 2u);
}

TEST(WaypointManagerTest, ShiftAAddsANodeOnlyWhileTheInspectorIsOpen) {
  TestWorld t;
  WaypointManager* m = Path(t, {{0, 0, 0}, {0, 0, 10}});
  auto press = [&] {
    t.world().Input().QueuePress("LeftShift");
    t.world().Input().QueuePress("A");
    t.Step();
    t.world().Input().ReleaseAll();
    t.Step();
  };
  press();
  EXPECT_EQ(m->GetTransform().ChildCount(), 2u) << "driving (boost + steer left) grows no path";
  DevTools::SetInspectorOpen(true);
  press();
  // The inspector switch is static and does not belong to this world. It goes off before the
  // ASSERT, which can end the test early and would otherwise leave it on for the next one.
  DevTools::SetInspectorOpen(false);
  ASSERT_EQ(m->GetTransform().ChildCount(), 3u);
  EXPECT_EQ(m->GetTransform().Child(2)->Name(), "Waypoint 3");
  EXPECT_EQ(m->Waypoints().size(), 3u);
}

TEST(WaypointFollowerTest, HalfwayOnFivePointsIsExactlyTheMiddlePoint) {
  TestWorld t;
  WaypointManager* m = Path(t, {{0, 0, 0}, {0, 0, 1}, {0, 0, 7}, {5, 0, 7}, {5, 0, 20}});
  WaypointFollower* f = Follower(t, m, 0);
  t.Step();
  // Progress counts legs, not metres: 0.5 of four legs is the end of the second, (0, 0, 7). Half
  // of the 25 m length would be (5, 0, 7.5).
  f->pathProgress = 0.5f;
  t.Step();
  const Vec3 p = f->GetTransform().Position();
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.z, 7);
}

TEST(WaypointFollowerTest, FiftyMetresAtFiveArriveAfterTenSecondsAndStay) {
  TestWorld t;
  WaypointManager* m = Path(t, {{0, 0, 0}, {0, 0, 20}, {30, 0, 20}});
  WaypointFollower* f = Follower(t, m, 5);
  EXPECT_FLOAT_EQ(f->totalPathLength, 50);
  // At 5 m/s a 0.02 s step is worth 0.1 m, so 50 m take 500 steps. The checks at 499 and 501 leave
  // a step either way for rounding.
  t.Step(499);
  EXPECT_FALSE(f->Arrived());
  t.Step(2);
  EXPECT_TRUE(f->Arrived());
  t.Advance(5);
  ExpectNear(f->GetTransform().Position(), {30, 0, 20}, "stays on the last point");
  EXPECT_EQ(f->pathProgress, 1);
}

TEST(WaypointFollowerTest, ANegativeOrNaNSpeedKeepsTheObjectOnThePath) {
  for (float speed : {-5.0f, std::numeric_limits<float>::quiet_NaN()}) {
    TestWorld t;
    WaypointManager* m = Path(t, {{0, 0, 0}, {0, 0, 20}, {30, 0, 20}});
    WaypointFollower* f = Follower(t, m, speed);
    t.Advance(2);
    const Vec3 p = f->GetTransform().Position();
    ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.z)) << speed;
    EXPECT_GE(f->pathProgress, 0) << speed;
    EXPECT_LE(f->pathProgress, 1) << speed;
    ExpectNear(p, {0, 0, 0}, "held on the first point");
  }
}

TEST(WaypointFollowerTest, MissingManagerOrPathIsLogged) {
  TestWorld t;
  Follower(t, nullptr, 5);
  EXPECT_EQ(t.log().Count("WaypointManager not assigned!"), 1);
  WaypointManager* empty = Path(t, {});
  Follower(t, empty, 5);
  EXPECT_EQ(t.log().Count("No waypoints found in WaypointManager!"), 1);
  WaypointManager* one = Path(t, {{1, 0, 1}});
  Follower(t, one, 5);
  t.Step(2);
  EXPECT_EQ(t.log().Count("Not enough waypoints to start movement!"), 3) << "each follower, when it starts";
  // Path also steps the world, so the first follower has had four frames by now and the second
  // three. Two lines in all mean that only the last one, with its single point, logs this.
  EXPECT_EQ(t.log().Count("Total path length or smooth path is invalid!"), 2) << "every frame";
}

TEST(WaypointLoopTest, LapsAClosedPathTwice) {
  TestWorld t;
  // A 40 m square, closed: the last node is the first again.
  WaypointManager* m = Path(t, {{0, 0, 0}, {0, 0, 10}, {10, 0, 10}, {10, 0, 0}, {0, 0, 0}});
  WaypointFollower* f = Follower(t, m, 10);
  auto* loop = f->Owner().AddComponent<WaypointLoop>();
  // A lap of 40 m at 10 m/s takes 4 s, so 4.1 s leave the follower about 1 m into the second, at a
  // progress near 0.025.
  t.Advance(4.1);
  EXPECT_EQ(loop->laps, 1);
  EXPECT_LT(f->pathProgress, 0.1f) << "going round again";
  t.Advance(4);
  EXPECT_EQ(loop->laps, 2);
  // The closed path ends at the origin, so a follower parked there would be at distance 0.
  EXPECT_GT(Length(f->GetTransform().Position()), 0) << "moving, not parked at the end";
}

}  // namespace
}  // namespace rr::test
