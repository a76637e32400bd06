// The truck of the test track under its control actions: acceleration, braking, turning, its
// wheels' readouts, the speed value, the engine and the enabled switch.
#include "TruckFixture.hpp"
#include "platform/engine/presentation/MeshRenderer.hpp"
#include "platform/engine/scene/SceneManager.hpp"
#include "platform/vehicle/TouchDriveButtons.hpp"
#include "vehicle/VehiclePlayer.hpp"

#include <cmath>

namespace rr::test {
namespace {

using TruckTest = TruckFixture;

TEST_F(TruckTest, ReachesFortyWithinFiveSecondsOfFullThrottleOnGroundedTurningWheels) {
  ASSERT_TRUE(controller->IsBuilt());
  EXPECT_EQ(controller->wheels.size(), 4u) << "the list game code reads is filled in";
  for (Wheel* w : Wheels()) {
    EXPECT_TRUE(w->grounded) << w->Owner().Name();
    // Resting on the ground: its centre one radius up, and its tyre mesh drawn there.
    EXPECT_NEAR(w->WorldPosition().y, w->radius, 0.03f) << w->Owner().Name();
    EXPECT_LT(Distance(w->visual->transform.Position(), w->WorldPosition()), 1e-4f);
  }
  EXPECT_NEAR(controller->engineRPM, controller->idleRPM, 50);
  EXPECT_TRUE(AccelerateTo(40, 5));
  for (Wheel* w : Wheels()) {
    EXPECT_TRUE(w->grounded) << w->Owner().Name();
    // 40 km/h on wheels of 0.55 m: 11.1 m/s / (2 pi 0.55 m) = 193 revolutions a minute.
    EXPECT_NEAR(w->rpm, 193, 10) << w->Owner().Name();
    EXPECT_GT(w->motorTorque, 0);
  }
  EXPECT_GT(controller->engineRPM, controller->idleRPM + 300);
  EXPECT_LT(controller->engineRPM, controller->maxRPM);
  EXPECT_NEAR(Position().x, -60, 0.5f) << "it drives straight";
}

// The wheels' models are the tyre visuals: they roll with the truck's travel, and the front ones
// turn with the steering while the rear ones keep to the body's axis.
TEST_F(TruckTest, TheWheelModelsRollAndTheFrontOnesSteer) {
  for (Wheel* w : Wheels()) {
    auto* r = w->visual ? w->visual->GetComponent<MeshRenderer>() : nullptr;
    ASSERT_TRUE(r && r->model) << w->Owner().Name() << " draws no wheel model";
  }
  ASSERT_TRUE(AccelerateTo(20));
  std::vector<Vec3> ups;
  for (Wheel* w : Wheels()) ups.push_back(w->visual->transform.Up());
  t.Step(5);
  for (size_t i = 0; i < ups.size(); ++i)
    EXPECT_LT(Dot(ups[i], Wheels()[i]->visual->transform.Up()), 0.999f)
        << Wheels()[i]->Owner().Name() << " does not roll";
  Press("steer_right");
  t.Advance(0.6);
  const Vec3 bodyRight = truck->transform.Right();
  for (Wheel* w : Wheels()) {
    const float across = std::fabs(Dot(w->visual->transform.Right(), bodyRight));
    if (w->steers) EXPECT_LT(across, 0.995f) << w->Owner().Name() << " does not steer";
    else EXPECT_GT(across, 0.999f) << w->Owner().Name() << " turns with the steering";
  }
  Release("steer_right");
}

TEST_F(TruckTest, StopsWithinThirtyMetresFromFortyUnderBrake) {
  ASSERT_TRUE(AccelerateTo(40));
  Release("throttle");
  Press("brake");
  const float from = Position().z;
  double seconds = 0;
  while (controller->ForwardSpeed() > 0.5f && seconds < 10) {
    t.Step(1);
    seconds += 0.02;
  }
  EXPECT_LT(Position().z - from, 30);
  EXPECT_GT(Position().z - from, 5) << "a heavy truck does not stop dead";
  // Held on, the brake control then backs the truck up.
  t.Advance(3);
  EXPECT_LT(controller->ForwardSpeed(), -5);
}

TEST_F(TruckTest, TurnsNinetyDegreesAtTwentyWithFullSteerWithoutRollingOver) {
  ASSERT_TRUE(AccelerateTo(20));
  Press("steer_right");
  float turned = 0, lowestUp = 1;
  float yaw = truck->transform.Euler().y;
  for (int i = 0; i < 500 && turned < 90; ++i) {
    // Hold 20 km/h with the throttle.
    if (Speed() < 20) Press("throttle");
    else Release("throttle");
    t.Step(1);
    const float now = truck->transform.Euler().y;
    turned += DeltaAngle(yaw, now);
    yaw = now;
    lowestUp = std::min(lowestUp, Dot(truck->transform.Up(), Vec3::Up()));
  }
  EXPECT_GE(turned, 90) << "positive steer turns right (clockwise seen from above)";
  EXPECT_GT(lowestUp, 0.9f);
  EXPECT_GT(Speed(), 15);
  for (Wheel* w : Wheels()) EXPECT_TRUE(w->grounded) << w->Owner().Name();
}

TEST_F(TruckTest, LyingOnItsSideNoWheelIsGrounded) {
  truck->transform.SetPositionAndRotation({-60, 2, -40}, Quat::Euler(0, 0, 90));
  t.Advance(3);
  EXPECT_LT(std::fabs(Dot(truck->transform.Up(), Vec3::Up())), 0.2f) << "it stays on its side";
  for (Wheel* w : Wheels()) {
    EXPECT_FALSE(w->grounded) << w->Owner().Name();
    EXPECT_LT(std::fabs(w->rpm), 5);
  }
  // Full throttle in that state revs the engine freely.
  Press("throttle");
  t.Advance(2);
  EXPECT_GT(controller->engineRPM, 3000);
}

TEST_F(TruckTest, ControlsAndTouchButtonsDriveItForwardAndBack) {
  TouchDriveButtons* buttons = TouchDriveButtons::Current();
  ASSERT_NE(buttons, nullptr);
  buttons->SetGas(true);
  t.Advance(2);
  EXPECT_GT(controller->ForwardSpeed(), 10);
  buttons->SetGas(false);
  // The brake control brakes while rolling forward and reverses from a stop.
  Press("brake");
  t.Advance(5);
  EXPECT_LT(controller->ForwardSpeed(), -5);
  EXPECT_EQ(controller->driveDirection, -1);
  EXPECT_GT(controller->ForwardSpeed(), -controller->reverseSpeed - 1) << "reverse is slow";
  Release("brake");
  t.Advance(4);
  // Without reverse permission the brake only brakes.
  controller->canReverse = false;
  Press("brake");
  t.Advance(3);
  EXPECT_GT(controller->ForwardSpeed(), -0.5f);
  Release("brake");
  // Steering left turns left.
  const float yaw = truck->transform.Euler().y;
  Press("throttle");
  Press("steer_left");
  t.Advance(2);
  EXPECT_LT(DeltaAngle(yaw, truck->transform.Euler().y), -10);
  EXPECT_LT(truck->GetComponentInChildren<Wheel>()->steerAngle, -20);
}

TEST_F(TruckTest, StoppedEngineGivesNoDriveAndADisabledControllerRollsFreely) {
  controller->StopEngine();
  Press("throttle");
  t.Advance(2);
  EXPECT_LT(Speed(), 1);
  EXPECT_LT(controller->engineRPM, 1);
  controller->StartEngine();
  t.Advance(3);
  EXPECT_GT(Speed(), 25);
  Release("throttle");
  controller->SetEnabled(false);
  Press("brake");
  const float before = Speed();
  t.Advance(2);
  EXPECT_GT(Speed(), before - 10) << "no brakes while disabled: it coasts";
  EXPECT_LT(Speed(), before);
  EXPECT_NEAR(Position().y, 0.72f, 0.1f) << "its suspension still carries it";
  controller->SetEnabled(true);
  int steps = 0;
  while (controller->ForwardSpeed() > 0.5f && steps < 150) t.Step(1), ++steps;
  EXPECT_LT(steps, 150) << "enabled again, it brakes";
}

TEST_F(TruckTest, SpeedSensitiveSteeringNarrowsTheLockAtSpeedAndSimpleSteeringDoesNot) {
  ASSERT_TRUE(AccelerateTo(70));
  // The player truck's own component chose simple steering a second after the start.
  controller->steeringMode = SteeringMode::SpeedSensitive;
  Press("steer_right");
  t.Step(30);
  Wheel* front = truck->GetComponentInChildren<Wheel>();
  const float sensitive = front->steerAngle;
  EXPECT_LT(sensitive, controller->maxSteerAngle * 0.85f);
  controller->steeringMode = SteeringMode::Simple;
  t.Step(30);
  EXPECT_NEAR(front->steerAngle, controller->maxSteerAngle, 0.5f);
}

// Drives the truck for 5 s with full throttle and a little steer, optionally overwriting the
// speed value every frame; returns where it ends up.
Vec3 DriveWritingSpeed(bool write) {
  TestWorld t;
  EXPECT_TRUE(t.world().Scenes().LoadNow("testtrack"));
  SceneObject* truck = t.Find("Truck");
  auto* c = truck->GetComponent<VehicleController>();
  // The kit's own tuning: the player truck's component leaves the steering and the drag alone.
  auto* player = truck->GetComponent<VehiclePlayer>();
  player->vehicleController = nullptr;
  player->vehicleBody = nullptr;
  truck->transform.SetPositionAndRotation({-60, 0.8f, -60}, Quat::Identity());
  t.world().Input().QueuePress("throttle");
  t.world().Input().QueuePress("steer_left");
  for (int i = 0; i < 250; ++i) {
    if (write) c->speed = i % 2 ? 500.0f : 0.0f;
    t.Step(1);
    if (write) {
      EXPECT_LT(c->speed, 200) << "the step recomputes it";
    }
  }
  return truck->transform.Position();
}

TEST(TruckSpeedValueTest, WritingTheSpeedValueDoesNotChangeTheMotion) {
  const Vec3 plain = DriveWritingSpeed(false);
  const Vec3 written = DriveWritingSpeed(true);
  EXPECT_GT(Length(plain - Vec3{-60, 0.8f, -60}), 20);
  EXPECT_EQ(plain, written);
}

}  // namespace
}  // namespace rr::test
