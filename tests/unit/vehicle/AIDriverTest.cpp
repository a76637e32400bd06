// The AI driver: chasing a target and following a route through the controller's inputs only,
// and handing the truck over when disabled.
#include "TruckFixture.hpp"
#include "platform/vehicle/AIDriver.hpp"

#include <cmath>

namespace rr::test {
namespace {

using AIDriverTest = TruckFixture;

TEST_F(AIDriverTest, GetsWithinThreeMetresOfATargetFiftyMetresAwayUsingInputsOnly) {
  SceneObject* target = t.Create("Target");
  target->transform.SetPosition(Position() + Vec3{30, 0, 40});
  ASSERT_NEAR(FlatDistance(target->transform.Position()), 50, 0.1f);
  auto* ai = truck->AddComponent<AIDriver>();
  ai->SetChaseTarget(target);
  // The player's controls are ignored while the AI drives.
  Press("brake");
  float closest = 1e9f;
  double reachedAt = -1;
  for (int i = 0; i < 1000; ++i) {
    t.Step(1);
    closest = std::min(closest, FlatDistance(target->transform.Position()));
    if (reachedAt < 0 && closest < 3) reachedAt = i * 0.02;
  }
  EXPECT_LT(closest, 3);
  EXPECT_GT(reachedAt, 0);
  EXPECT_LT(reachedAt, 20);
  EXPECT_TRUE(ai->HasArrived());
  EXPECT_LT(FlatDistance(target->transform.Position()), 3) << "it stays there";
  EXPECT_LT(Speed(), 1);
}

TEST_F(AIDriverTest, DisabledItLeavesTheInputsToTheGameAndTakesOverAgainWhenEnabled) {
  SceneObject* target = t.Create("Target");
  target->transform.SetPosition(Position() + Vec3{0, 0, 120});
  auto* ai = truck->AddComponent<AIDriver>();
  controller->playerControlled = false;
  ai->SetChaseTarget(target);
  t.Advance(4);
  ASSERT_GT(controller->ForwardSpeed(), 20);
  // Backing off after a clash: the AI is off, the game sets reverse inputs.
  ai->SetEnabled(false);
  body->SetVelocity({0, 0, -1});
  controller->canReverse = true;
  controller->driveDirection = -1;
  controller->brakeInput = -1;
  t.Advance(3);
  EXPECT_LT(controller->ForwardSpeed(), -3);
  controller->throttleInput = 0;
  ai->SetEnabled(true);
  t.Advance(2);
  EXPECT_GT(controller->ForwardSpeed(), 5);
  EXPECT_EQ(controller->driveDirection, 1);
  t.Advance(20);
  EXPECT_LT(FlatDistance(target->transform.Position()), 3);
}

TEST_F(AIDriverTest, FollowsARouteToItsLastPoint) {
  auto* ai = truck->AddComponent<AIDriver>();
  const Vec3 start = Position();
  ai->route = {start + Vec3{0, 0, 40}, start + Vec3{25, 0, 70}, start + Vec3{25, 0, 110}};
  bool passedMiddle = false;
  for (int i = 0; i < 1500 && !ai->HasArrived(); ++i) {
    t.Step(1);
    passedMiddle = passedMiddle || FlatDistance(ai->route[1]) < ai->pointReach;
  }
  EXPECT_TRUE(passedMiddle);
  EXPECT_TRUE(ai->HasArrived());
  EXPECT_EQ(ai->routeIndex, 2);
  EXPECT_LT(FlatDistance(ai->route[2]), ai->arriveDistance + 1);
}

}  // namespace
}  // namespace rr::test
