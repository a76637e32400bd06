// Stuck detection and reset: which readouts count as stuck, the 6 s timer on scaled time and
// what breaks it, the reset's lift, upright pose with the heading kept and its log lines, the
// variant with its wheel list from the scene, and the real truck of the test track on its side.
#include "BareTruck.hpp"
#include "TruckFixture.hpp"
#include "platform/engine/time/Clock.hpp"
#include "vehicle/VehicleReset.hpp"

#include <cmath>
#include <string>
#include <vector>

namespace rr::test {
namespace {

// Degrees between two headings.
float HeadingGap(float a, float b) { return std::fabs(DeltaAngle(a, b)); }

// Each row is run for three 20 ms frames. A stuck truck's timer must pass 0.05 s, which takes all
// three frames (0.06 s, where two give 0.04), and any other truck's must stay at exactly 0.
TEST(StuckTest, NoWheelOnTheGroundAndAnyOtherSignIsStuck) {
  struct Case {
    const char* what;
    float speed, throttle, rpm;
    bool grounded;
    float wheelRpm;
    Vec3 euler;
    bool stuck;
  };
  // The first row shows every sign but tilt and still is not stuck, because a wheel touches. The
  // airborne rows that expect true each carry one sign alone, so a sign that stops working fails
  // its own row. The rows at 44 and 46 degrees hold the tilt limit between them, one about X and
  // the other about Z.
  const Case cases[] = {
      {"upright on its wheels, wheels spinning, flat out", 3, 1, 3500, true, 400, {0, 0, 0}, false},
      {"a clean jump: fast, off the throttle, wheels still", 50, 0, 800, false, 0, {0, 0, 0}, false},
      {"in the air with the throttle held", 50, 1, 800, false, 0, {0, 0, 0}, true},
      {"hung up, hardly moving", 0.5f, 0, 800, false, 0, {0, 0, 0}, true},
      {"engine revving", 50, 0, 3500, false, 0, {0, 0, 0}, true},
      {"on its side", 10, 0, 800, false, 0, {0, 0, 90}, true},
      {"wheels spinning backwards", 10, 0, 800, false, -150, {0, 0, 0}, true},
      {"tilted 44 degrees", 10, 0, 800, false, 0, {44, 0, 0}, false},
      {"tilted 46 degrees", 10, 0, 800, false, 0, {0, 0, 46}, true},
      {"on its roof, one wheel touching", 0, 0, 800, true, 0, {0, 0, 180}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestWorld t;
    BareTruck truck(t);
    truck.root->transform.SetEuler(c.euler);
    truck.Set(c.speed, c.throttle, c.rpm, c.grounded, c.wheelRpm);
    // Leaves the ground contact to the last wheel, so the grounded rows also show that one
    // touching wheel is enough to rule out being stuck.
    if (c.grounded)
      for (size_t i = 0; i + 1 < truck.wheels.size(); ++i) truck.wheels[i]->grounded = false;  // the last one only
    t.Step(3);
    VehicleTransformReset& r = *truck.reset;
    // The limits are strict: below 1 for speed, above 0.1 for throttle, above 3000 for engine rpm
    // and above 100 for wheel rpm in either direction, so -150 counts as spinning. Tilt has no
    // check of its own here and shows only through the timer.
    EXPECT_EQ(r.lowSpeed, c.speed < 1);
    EXPECT_EQ(r.accelerating, c.throttle > 0.1f);
    EXPECT_EQ(r.highRPM, c.rpm > 3000);
    EXPECT_EQ(r.notGrounded, !c.grounded);
    EXPECT_EQ(r.wheelsSpinning, std::fabs(c.wheelRpm) > 100);
    // Despite its name, this returns true when no wheel touches, the same sense as notGrounded.
    EXPECT_EQ(r.IsVehicleGrounded(), !c.grounded);
    if (c.stuck) EXPECT_GT(r.stuckTimer, 0.05f);
    else EXPECT_EQ(r.stuckTimer, 0);
  }
}

TEST(StuckTest, SixSecondsOfScaledTimeWithoutABreakResetTheTruck) {
  TestWorld t;
  BareTruck truck(t);
  truck.Set(0, 0, 800, false, 0);
  const float y = truck.root->transform.Position().y;
  const char* stuckLine = "Vehicle is stuck! Consider resetting.";

  t.Advance(5.9);
  EXPECT_NEAR(truck.reset->stuckTimer, 5.9f, 0.03f);
  // One frame with a wheel on the ground and the count starts over.
  truck.wheels[2]->grounded = true;
  t.Step(1);
  EXPECT_EQ(truck.reset->stuckTimer, 0);
  truck.wheels[2]->grounded = false;
  // The two waits add up to 11.8 s without the log line, so the time before the touch must not be
  // carried over.
  t.Advance(5.9);
  EXPECT_EQ(t.log().Count(stuckLine), 0);

  // Paused time counts for nothing; half speed takes twice as long.
  Clock::SetScale(0);
  t.Advance(3);
  EXPECT_NEAR(truck.reset->stuckTimer, 5.9f, 0.03f);
  Clock::SetScale(0.5f);
  // At half speed 0.1 s adds 0.05, which brings 5.9 to about 5.95 and still short of 6. The next
  // 0.2 s adds 0.1 and crosses it once.
  t.Advance(0.1);
  EXPECT_EQ(t.log().Count(stuckLine), 0);
  t.Advance(0.2);
  EXPECT_EQ(t.log().Count(stuckLine), 1);
  EXPECT_NEAR(truck.root->transform.Position().y, y + 2, 1e-4f);
  EXPECT_LT(truck.reset->stuckTimer, 0.2f) << "it counts again from 0";
}

TEST(StuckTest, TheResetLogsTheFlagsOfTheLastTestInOrder) {
  TestWorld t;
  BareTruck truck(t);
  truck.Set(0.5f, 0, 3500, false, 0);
  // The flags are set by a frame's test, not by the reset, so one step has to run before the reset
  // has anything to print. A speed of 0.5 and 3500 rpm in the air give the three True lines.
  t.Step(1);
  const float timer = truck.reset->stuckTimer;
  ASSERT_GT(timer, 0);
  t.log().Clear();
  truck.player->ResetVehicle();
  EXPECT_EQ(t.log().Texts(LogLevel::Info),
            (std::vector<std::string>{"Vehicle position has been reset.", "bool lowSpeed__ True",
                                      "bool accelerating__ False", "bool highRPM__ True", "bool badOrientation__ False",
                                      "bool notGrounded__ True", "bool wheelsSpinning__ False"}));
  EXPECT_EQ(truck.reset->stuckTimer, timer) << "a reset on demand leaves the timer alone";
}

TEST(StuckTest, TheResetLiftsTwoMetresAndSetsTheTruckUprightAlongItsHeading) {
  struct Case {
    const char* what;
    Vec3 euler;
    float heading;
  };
  // At 90 or -90 degrees of pitch the forward axis points straight up or down and has no direction
  // on the ground, so the heading cannot be read from it alone. Those two rows keep that case
  // covered.
  const Case cases[] = {
      {"on its roof", {0, 30, 180}, 30},
      {"on its side", {0, 120, 90}, 120},
      {"nose down 30 degrees", {30, 75, 0}, 75},
      {"standing on its nose", {90, 75, 0}, 75},
      {"standing on its tail", {-90, 200, 0}, 200},
      {"on its roof and side at once", {20, 310, 150}, 310},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestWorld t;
    BareTruck truck(t);
    t.Step(1);
    truck.root->transform.SetEuler(c.euler);
    const Vec3 before = truck.root->transform.Position();
    truck.reset->ResetVehicle();
    const Transform& tr = truck.root->transform;
    // The lift is along the world's Y axis. Along the truck's own up axis, the truck on its roof
    // would be pushed 2 m down instead.
    EXPECT_LT(Distance(tr.Position(), before + Vec3{0, 2, 0}), 1e-4f);
    EXPECT_LT(Angle(tr.Up(), Vec3::Up()), 0.01f);
    EXPECT_LT(HeadingGap(tr.Euler().y, c.heading), 0.01f);
  }
}

TEST(StuckTest, TheVariantRegistersItselfAndKeepsTheWheelsOfTheScene) {
  TestWorld t;
  BareTruck truck(t);
  t.world().Destroy(truck.reset);
  auto* variant = truck.root->AddComponent<VehicleReset>();
  // The list is filled before the first step, and its size is checked after two, to show that
  // starting up does not replace it with the controller's four wheels. The grounded wheel 3 must
  // go unnoticed for the same reason.
  variant->wheels = {truck.wheels[0]};
  truck.Set(10, 0, 800, false, 0);
  truck.wheels[3]->grounded = true;  // not in its list
  t.Step(2);
  EXPECT_EQ(VehicleReset::instance.Get(), variant);
  ASSERT_EQ(variant->wheels.size(), 1u);
  EXPECT_EQ(variant->carController.Get(), truck.controller);
  EXPECT_TRUE(variant->notGrounded);

  // An empty list never sees the ground: any other sign makes the truck stuck.
  variant->wheels.clear();
  // This wheel was in the list until now, so its contact would have counted. Speed 0 supplies the
  // other sign that the timer needs.
  truck.wheels[0]->grounded = true;
  truck.controller->speed = 0;
  t.Step(2);
  EXPECT_TRUE(variant->notGrounded);
  EXPECT_GT(variant->stuckTimer, 0);
  t.world().Destroy(variant);
  t.Step(1);
  EXPECT_FALSE(VehicleReset::instance);
}

using StuckTruckTest = TruckFixture;

TEST_F(StuckTruckTest, OnItsSideIdlingTheTruckIsPutBackOnItsWheelsAfterSixSeconds) {
  auto* reset = truck->GetComponent<VehicleTransformReset>();
  ASSERT_NE(reset, nullptr);
  ASSERT_EQ(reset->wheels.size(), 4u) << "the controller's wheel list";
  truck->transform.SetPositionAndRotation({-60, 2, -40}, Quat::Euler(0, 120, 90));
  const char* stuckLine = "Vehicle is stuck! Consider resetting.";
  int frames = 0;
  Vec3 lying;
  float heading = 0;
  // The pose is stored before each step, so after the loop it is the one the truck had just before
  // the frame that reset it. The limit of 400 frames, 8 s, ends the loop if no reset comes.
  while (t.log().Count(stuckLine) == 0 && frames < 400) {
    lying = Position();
    heading = VehicleTransformReset::HeadingOf(truck->transform.Rotation());
    t.Step(1);
    ++frames;
  }
  ASSERT_EQ(t.log().Count(stuckLine), 1);
  // 6 s at 20 ms is 300 frames. The upper bound of 302 means the count must start almost at once,
  // while the truck is still dropping onto its side.
  EXPECT_GE(frames, 300) << "6 s of being stuck";
  EXPECT_LE(frames, 302);
  EXPECT_TRUE(reset->badOrientation);
  EXPECT_TRUE(reset->notGrounded);
  EXPECT_FALSE(reset->accelerating);
  EXPECT_NEAR(Position().y, lying.y + 2, 0.05f);
  EXPECT_NEAR(Dot(truck->transform.Up(), Vec3::Up()), 1, 1e-3f);
  EXPECT_LT(HeadingGap(truck->transform.Euler().y, heading), 0.1f);
  EXPECT_LT(HeadingGap(heading, 120), 3) << "it fell on its side the way it was heading";

  t.Advance(3);
  for (Wheel* w : Wheels()) EXPECT_TRUE(w->grounded) << w->Owner().Name();
  EXPECT_GT(Dot(truck->transform.Up(), Vec3::Up()), 0.98f);
  EXPECT_LT(HeadingGap(truck->transform.Euler().y, heading), 2);
  EXPECT_EQ(reset->stuckTimer, 0);
}

TEST_F(StuckTruckTest, UprightWithItsWheelsSpinningItIsNeverStuck) {
  auto* reset = truck->GetComponent<VehicleTransformReset>();
  Press("throttle");
  bool spun = false;
  // 500 frames are 10 s, well past the 6 s limit. The spun flag proves that the spinning sign did
  // come up, so the timer stayed at 0 because the wheels touched and not for want of a sign.
  for (int i = 0; i < 500; ++i) {
    t.Step(1);
    spun = spun || reset->wheelsSpinning;
    ASSERT_EQ(reset->stuckTimer, 0) << "frame " << i;
  }
  EXPECT_TRUE(spun);
  EXPECT_FALSE(reset->notGrounded);
}

}  // namespace
}  // namespace rr::test
