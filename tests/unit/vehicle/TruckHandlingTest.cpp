// The test track's truck keeps its handling whatever the physics rate: the time from a stand to
// 40 km/h at full throttle, the distance it stops in from 40 km/h under full brake, and the
// distance it drives while turning 90 degrees at 20 km/h with full steer, each within 10 % of
// the figures the truck was tuned to.
#include "TruckFixture.hpp"

#include <cmath>
#include <cstdio>

namespace rr::test {
namespace {

using TruckHandlingTest = TruckFixture;

// The tuned figures.
constexpr double kSecondsToForty = 3.90;
constexpr double kStopMetresFromForty = 9.4;
constexpr double kTurnMetresAtTwenty = 15.8;

TEST_F(TruckHandlingTest, AccelerationBrakingAndTurningStayWithinTenPercentOfTheTunedFigures) {
  Press("throttle");
  double toForty = 0;
  while (Speed() < 40 && toForty < 10) {
    t.Step(1);
    toForty += 0.02;
  }
  Release("throttle");
  Press("brake");
  const Vec3 braking = Position();
  for (double s = 0; controller->ForwardSpeed() > 0.5f && s < 10; s += 0.02) t.Step(1);
  const double stop = Distance(Position(), braking);
  Release("brake");

  truck->transform.SetPositionAndRotation({-60, 0.8f, -60}, Quat::Identity());
  t.Advance(1);
  ASSERT_TRUE(AccelerateTo(20));
  Press("steer_right");
  float turned = 0, yaw = truck->transform.Euler().y;
  double driven = 0;
  Vec3 last = Position();
  for (int i = 0; i < 500 && turned < 90; ++i) {
    if (Speed() < 20) Press("throttle");
    else Release("throttle");
    t.Step(1);
    const float now = truck->transform.Euler().y;
    turned += DeltaAngle(yaw, now);
    yaw = now;
    driven += Distance(Position(), last);
    last = Position();
  }
  std::printf("0 to 40 km/h %.2f s, stop from 40 km/h %.1f m, 90 degrees at 20 km/h in %.1f m\n", toForty, stop,
              driven);
  EXPECT_NEAR(toForty, kSecondsToForty, 0.1 * kSecondsToForty);
  EXPECT_NEAR(stop, kStopMetresFromForty, 0.1 * kStopMetresFromForty);
  EXPECT_GE(turned, 90);
  EXPECT_NEAR(driven, kTurnMetresAtTwenty, 0.1 * kTurnMetresAtTwenty);
}

}  // namespace
}  // namespace rr::test
