// The player truck's boost, NOS and field-of-view kick on the test track: the torque and speed
// value a boost writes and the start values it returns to, boosts and NOS burns overlapping,
// NOS's cooldown, a paused clock, the kick's shape against the follow camera's own easing, a
// NOS or boost asked for before the truck has started, and the simple booster.
#include "TruckFixture.hpp"
#include "platform/engine/presentation/Camera.hpp"
#include "platform/engine/time/Clock.hpp"
#include "platform/vehicle/FollowCamera.hpp"
#include "vehicle/BoosterEffect.hpp"
#include "vehicle/VehicleBoosterEffect.hpp"
#include "vehicle/VehiclePlayer.hpp"

#include <cmath>

namespace rr::test {
namespace {

class BoostTest : public TruckFixture {
 protected:
  void SetUp() override {
    TruckFixture::SetUp();
    player = truck->GetComponent<VehiclePlayer>();
    booster = truck->GetComponent<VehicleBoosterEffect>();
    follow = t.Find("Main Camera")->GetComponent<FollowCamera>();
    ASSERT_NE(player, nullptr);
    ASSERT_NE(booster, nullptr);
    ASSERT_NE(follow, nullptr);
    camera = follow->DrivenCamera();
    T = booster->originalTorque;
    ASSERT_EQ(T, 600) << "taken from the controller at the start";
  }
  float Torque() const { return controller->maxEngineTorque; }
  float Forward() const { return Dot(body->Velocity(), truck->transform.Forward()); }
  // Steps until the torque is no longer `during`; the frames that took.
  int StepWhileTorqueIs(float during, int limit = 1000) {
    int frames = 0;
    while (Torque() == during && frames < limit) t.Step(1), ++frames;
    return frames;
  }

  VehiclePlayer* player = nullptr;
  VehicleBoosterEffect* booster = nullptr;
  FollowCamera* follow = nullptr;
  Camera* camera = nullptr;
  float T = 0;
};

TEST_F(BoostTest, ABoostDoublesTheTorqueAndWritesTheSpeedValueThenReturnsToTheStartValuesWithoutBraking) {
  ASSERT_TRUE(AccelerateTo(40));
  const float S = Speed();
  const float F = 80;
  controller->maxEngineTorque = 640;  // whatever it is now, the boost ends on the start value
  player->TriggerBooster(F);
  EXPECT_EQ(Torque(), 2 * 640.0f);
  EXPECT_EQ(Speed(), 2 * (S + F));
  EXPECT_EQ(booster->currentBoostForce, F);
  EXPECT_TRUE(booster->fovChanged);
  EXPECT_EQ(follow->targetFieldOfView, 60);
  for (const auto& ps : booster->boostParticles) EXPECT_TRUE(ps->IsPlaying());

  float before = 0;
  int frames = 0;
  while (Torque() == 1280 && frames < 1000) {
    before = Forward();
    t.Step(1);
    ++frames;
  }
  EXPECT_EQ(frames, 150) << "3 s of frames";
  EXPECT_EQ(Torque(), T);
  EXPECT_EQ(Speed(), booster->originalSpeedLimit) << "written until the next step";
  EXPECT_EQ(follow->targetFieldOfView, booster->originalCameraFOV);
  EXPECT_FALSE(booster->fovChanged);
  for (const auto& ps : booster->boostParticles) EXPECT_FALSE(ps->IsPlaying());
  // The end writes values, it does not touch the motion: the truck rolls on under throttle.
  const float atEnd = Forward();
  EXPECT_GT(atEnd, before - 0.05f);
  t.Step(5);
  EXPECT_GT(Forward(), atEnd - 0.05f);
  EXPECT_NEAR(Speed(), Length(body->Velocity()) * 3.6f, 0.5f) << "measured again";
}

TEST_F(BoostTest, NosAddsToTheTorqueAndTheBoostMultipliesItEachWritingBackWhatItKnows) {
  // A burn that started before a boost loses its extra torque at the boost's end, and its own
  // end writes back the torque it found.
  player->Nos();
  EXPECT_TRUE(booster->isNOSActive);
  EXPECT_EQ(Torque(), T + 50);
  t.Advance(1);
  player->TriggerBooster(20);
  EXPECT_EQ(Torque(), 2 * (T + 50));
  EXPECT_EQ(StepWhileTorqueIs(2 * (T + 50)), 150);
  EXPECT_EQ(Torque(), T);
  EXPECT_TRUE(booster->isNOSActive);
  t.Advance(0.98);
  EXPECT_TRUE(booster->isNOSActive);
  t.Step(1);
  EXPECT_FALSE(booster->isNOSActive) << "5 s after it started";
  EXPECT_EQ(Torque(), T);
  EXPECT_EQ(t.log().Count("NOS Activated!"), 1);
  EXPECT_EQ(t.log().Count("NOS Deactivated. Cooldown started."), 1);

  // A burn that starts during a boost finds the doubled torque and writes it back after the
  // boost has ended.
  t.Advance(11);
  ASSERT_FALSE(booster->isOnCooldown);
  player->TriggerBooster(20);
  EXPECT_EQ(Torque(), 2 * T);
  t.Advance(1);
  player->Nos();
  EXPECT_EQ(Torque(), 2 * T + 50);
  EXPECT_EQ(StepWhileTorqueIs(2 * T + 50), 100) << "the boost's end, 2 s on";
  EXPECT_EQ(Torque(), T);
  EXPECT_EQ(StepWhileTorqueIs(T), 150) << "the burn's end, 5 s after it started";
  EXPECT_EQ(Torque(), 2 * T);
}

TEST_F(BoostTest, ASecondNosWithinFifteenSecondsLeavesTheTorqueButStillKicks) {
  player->Nos();
  t.Advance(10);
  EXPECT_EQ(Torque(), T);
  EXPECT_FALSE(booster->isNOSActive);
  EXPECT_TRUE(booster->isOnCooldown);
  const float fov = camera->fieldOfView;
  player->Nos();
  EXPECT_EQ(Torque(), T);
  EXPECT_FALSE(booster->isNOSActive);
  t.Step(25);
  EXPECT_GT(camera->fieldOfView, fov + 3) << "the kick runs";
  EXPECT_EQ(t.log().Count("NOS Activated!"), 1);

  t.Advance(4.9);
  EXPECT_EQ(t.log().Count("NOS is ready to use again."), 1);
  EXPECT_FALSE(booster->isOnCooldown);
  player->Nos();
  EXPECT_EQ(Torque(), T + 50);
}

TEST_F(BoostTest, ANosBurnCutShortWithItsTruckSwitchedOffWritesItsTorqueBackAndLeavesNosReady) {
  player->Nos();
  t.Step(10);
  truck->SetActive(false);
  EXPECT_EQ(Torque(), T);
  EXPECT_FALSE(booster->isNOSActive);
  EXPECT_FALSE(booster->isOnCooldown);
  truck->SetActive(true);
  player->Nos();
  EXPECT_EQ(Torque(), T + 50);
}

TEST_F(BoostTest, WithTheClockPausedABoostNeitherPushesNorEnds) {
  const float F = 1000;  // 20 m/s² at 20 ms frames: one push is plain to see
  Clock::SetScale(0);
  player->TriggerBooster(F);
  t.Advance(5);
  EXPECT_EQ(Torque(), 2 * T);
  // No push landed: the truck does not roll (at rest it reads a small upward speed, the
  // suspension's last push against one substep of gravity).
  EXPECT_LT(std::fabs(Forward()), 0.05f);
  Clock::SetScale(1);
  t.Step(1);
  // Pushes made while paused would all land now.
  EXPECT_GT(Forward(), 0.2f);
  EXPECT_LT(Forward(), 1.0f);
  EXPECT_EQ(StepWhileTorqueIs(2 * T), 149) << "3 s of running time in all";
  EXPECT_EQ(Torque(), T);
}

TEST_F(BoostTest, TheKickWidensTheViewToSeventyHoldsItAndComesBackAgainstTheCamerasEasing) {
  ASSERT_NE(camera, nullptr);
  ASSERT_EQ(booster->originalFOV, 60);
  ASSERT_NEAR(camera->fieldOfView, 60, 1e-3f);
  player->TriggerFOVChange();
  float last = camera->fieldOfView;
  for (int i = 1; i <= 50; ++i) {
    t.Step(1);
    EXPECT_GE(camera->fieldOfView, last) << "frame " << i;
    last = camera->fieldOfView;
    if (i == 25) {
      EXPECT_NEAR(camera->fieldOfView, 65.2f, 1e-3f) << "straight from 60 to 70";
    }
  }
  EXPECT_NEAR(camera->fieldOfView, 70, 1e-3f) << "at 1 s";
  // Held: the follow camera eases towards its target of 60 only once the kick is over.
  t.Step(24);
  EXPECT_EQ(camera->fieldOfView, 70) << "at 1.48 s";
  for (int i = 75; i <= 125; ++i) {
    t.Step(1);
    EXPECT_LE(camera->fieldOfView, last) << "frame " << i;
    last = camera->fieldOfView;
  }
  EXPECT_NEAR(camera->fieldOfView, 60, 1e-3f) << "back by 2.5 s";
  int frames = 0;
  while (follow->FieldOfViewHeld() && frames < 10) t.Step(1), ++frames;
  EXPECT_LE(frames, 2);
  EXPECT_EQ(camera->fieldOfView, 60);
  follow->targetFieldOfView = 75;
  t.Step(1);
  EXPECT_GT(camera->fieldOfView, 60.5f) << "the camera eases again";
}

TEST_F(BoostTest, ABoostEndsQuietlyWhenItsTruckIsGone) {
  player->TriggerBooster(50);
  t.Step(10);
  t.world().Destroy(truck);
  t.Advance(4);  // the task resumes, finds no truck and ends
  EXPECT_EQ(t.log().CountPrefix("A task"), 0);
}

// The truck keeps its own torque whichever comes first: a NOS (or boost) press or the booster's
// start. A switched-off truck takes neither; one that is on but has not had its first frame
// takes its start values at the press.
TEST(BoostBeforeStartTest, APressBeforeTheBoosterHasStartedLeavesTheTruckItsOwnTorque) {
  struct Case {
    const char* what;
    bool switchedOff;
    bool nos;  // else a boost
  };
  const Case cases[] = {
      {"NOS, switched off", true, true},
      {"boost, switched off", true, false},
      {"NOS, on before its first frame", false, true},
      {"boost, on before its first frame", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestWorld t;
    ASSERT_TRUE(t.world().Scenes().LoadNow("testtrack"));
    SceneObject* truck = t.Find("Truck");
    ASSERT_NE(truck, nullptr);
    auto* controller = truck->GetComponent<VehicleController>();
    auto* player = truck->GetComponent<VehiclePlayer>();
    auto* booster = truck->GetComponent<VehicleBoosterEffect>();
    const float T = controller->maxEngineTorque;
    ASSERT_GT(T, 0);
    if (c.switchedOff) truck->SetActive(false);

    if (c.nos) player->Nos();
    else player->TriggerBooster(20);
    const float pressed = c.nos ? T + booster->nosBoostForce : 2 * T;
    EXPECT_EQ(controller->maxEngineTorque, c.switchedOff ? T : pressed);
    EXPECT_EQ(booster->isOnCooldown, c.nos && !c.switchedOff);
    t.Advance(1);
    if (c.switchedOff) truck->SetActive(true);
    t.Advance(6);
    EXPECT_EQ(booster->originalTorque, T);
    EXPECT_EQ(controller->maxEngineTorque, T) << "the press is over";

    // The next boost goes from and back to the truck's own torque.
    player->TriggerBooster(20);
    EXPECT_EQ(controller->maxEngineTorque, 2 * T);
    t.Advance(3.1);
    EXPECT_EQ(controller->maxEngineTorque, T);
  }
}

TEST_F(BoostTest, TheSimpleBoosterTakesItsValuesAtEachBoostAndLeavesNoKick) {
  auto* simple = truck->AddComponent<BoosterEffect>();
  simple->boostParticles = booster->boostParticles;
  simple->use_particles = true;
  t.Step(1);
  EXPECT_EQ(BoosterEffect::instance.Get(), simple);
  EXPECT_EQ(simple->vehicleCamera.Get(), follow);
  ASSERT_TRUE(AccelerateTo(20));
  controller->maxEngineTorque = 500;
  follow->targetFieldOfView = 64;
  const float S = Speed();
  simple->Booster();
  EXPECT_EQ(Torque(), 1000);
  EXPECT_EQ(Speed(), 2 * S) << "no force added to it";
  EXPECT_EQ(follow->targetFieldOfView, 60);
  EXPECT_FALSE(follow->FieldOfViewHeld()) << "no kick";
  EXPECT_EQ(StepWhileTorqueIs(1000), 150);
  EXPECT_EQ(Torque(), 500) << "the values found at the boost, not at the start";
  EXPECT_EQ(follow->targetFieldOfView, 64);
  EXPECT_EQ(t.log().Count("Booster"), 1);
  EXPECT_EQ(t.log().Count("ApplyBoost"), 1);

  // Cut short with its truck switched off, it still writes the values back.
  simple->Booster();
  t.Step(10);
  truck->SetActive(false);
  EXPECT_EQ(Torque(), 500);
  EXPECT_EQ(follow->targetFieldOfView, 64);
}

}  // namespace
}  // namespace rr::test
