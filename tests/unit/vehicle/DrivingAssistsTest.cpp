// The driving assists of the truck controller for a player who cannot hold several keys: the
// automatic throttle drives unless the brake is held, and the steering assist follows a route
// while no steering control is held, the player's own steering always winning.
#include "TruckFixture.hpp"

namespace rr::test {
namespace {

using DrivingAssistsTest = TruckFixture;

TEST_F(DrivingAssistsTest, TheAutomaticThrottleDrivesUnlessTheBrakeIsHeld) {
  t.Advance(2);
  EXPECT_LT(Speed(), 1) << "no assist, no key: the truck stands";
  controller->autoThrottle = true;
  t.Advance(3);
  EXPECT_GT(controller->ForwardSpeed(), 15);
  Press("brake");
  t.Advance(4);
  EXPECT_LT(controller->ForwardSpeed(), -1) << "braked to a stand, then reversing";
  Release("brake");
  t.Advance(4);
  EXPECT_GT(controller->ForwardSpeed(), 5);
}

TEST_F(DrivingAssistsTest, TheSteeringAssistFollowsTheRouteAndThePlayerSteeringWins) {
  const Vec3 start = Position();
  controller->autoThrottle = true;
  controller->steeringAssist = true;
  controller->assistRoute = {start + Vec3{0, 0, 30}, start + Vec3{20, 0, 60}, start + Vec3{20, 0, 100}};
  float nearMiddle = 1e9f, nearLast = 1e9f;
  for (int i = 0; i < 600; ++i) {
    t.Step(1);
    nearMiddle = std::min(nearMiddle, FlatDistance(controller->assistRoute[1]));
    nearLast = std::min(nearLast, FlatDistance(controller->assistRoute[2]));
  }
  EXPECT_LT(nearMiddle, controller->assistReach);
  EXPECT_LT(nearLast, controller->assistReach);
  EXPECT_EQ(controller->assistIndex, 2);
  // The player's key steers; let go, the assist takes the wheel again.
  Press("steer_left");
  t.Step(2);
  EXPECT_EQ(controller->steerInput, -1);
  Release("steer_left");
  t.Step(2);
  EXPECT_GT(controller->steerInput, -1);
}

}  // namespace
}  // namespace rr::test
