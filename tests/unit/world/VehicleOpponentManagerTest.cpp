// An opponent truck: its target at start, braking while the target is off, and the back-off
// after a clash (its length, a second clash, the push's direction, and what it puts back).
#include "gameplay/LevelManager.hpp"
#include "platform/vehicle/AIDriver.hpp"
#include "unit/vehicle/TruckFixture.hpp"
#include "world/VehicleOpponentManager.hpp"

#include <cmath>

namespace rr::test {
namespace {

// The test track's truck as the opponent (AI-driven, its player controls off), and a level
// manager whose current player is a plain object 60 m ahead of it.
class VehicleOpponentManagerTest : public TruckFixture {
 protected:
  void SetUp() override {
    TruckFixture::SetUp();
    controller->playerControlled = false;
    ai = truck->AddComponent<AIDriver>();
  }
  // The level manager (with `withPlayer`, its current player), then the opponent component.
  void Start(bool withLevel = true, bool withPlayer = true) {
    if (withLevel) {
      lm = t.Create("Manager")->AddComponent<LevelManager>();
      lm->use_DefaultMode = lm->use_DefaultChallenge = lm->use_DefaultLevel = lm->use_DefaultPlayers = true;
      t.Step(1);
      if (withPlayer) {
        player = t.Create("Player");
        player->transform.SetPosition(Position() + Vec3{0, 0, 60});
        lm->currentPlayer = player;
      }
    }
    opponent = truck->AddComponent<VehicleOpponentManager>();
    opponent->aiCarController = ai;
    t.Step(1);
  }
  // Steps `seconds` of time, calling `each` with the time since the call after every step.
  template <class F>
  void Run(double seconds, F&& each) {
    for (int i = 1, n = static_cast<int>(seconds / 0.02 + 0.5); i <= n; ++i) {
      t.Step(1);
      each(i * 0.02);
    }
  }

  AIDriver* ai = nullptr;
  LevelManager* lm = nullptr;
  SceneObject* player = nullptr;
  VehicleOpponentManager* opponent = nullptr;
};

TEST_F(VehicleOpponentManagerTest, ChasesTheLevelsCurrentPlayerAndStartsTheEngine) {
  controller->StopEngine();
  Start();
  EXPECT_TRUE(controller->engineRunning);
  EXPECT_EQ(opponent->Target().Get(), player);
  t.Advance(4);
  EXPECT_EQ(ai->chaseTarget.Get(), player);
  EXPECT_GT(controller->ForwardSpeed(), 10);
}

TEST_F(VehicleOpponentManagerTest, WithoutALevelManagerTheAIStaysIdleWithOneWarning) {
  Start(false);
  t.Advance(3);
  EXPECT_EQ(t.log().Count("VehicleOpponentManager: no level manager; " + truck->Path() + " stays idle"), 1);
  EXPECT_EQ(t.log().CountPrefix("VehicleOpponentManager:"), 1);
  EXPECT_FALSE(ai->chaseTarget);
  EXPECT_LT(std::fabs(controller->ForwardSpeed()), 1) << "it stands braking";
  EXPECT_EQ(controller->brakeInput, 1);
}

TEST_F(VehicleOpponentManagerTest, WithoutACurrentPlayerTheAIStaysIdleWithOneWarning) {
  Start(true, false);
  // A truck that turns up later is not chased: the target is taken when the opponent starts.
  lm->currentPlayer = t.Create("LatePlayer");
  t.Advance(3);
  EXPECT_EQ(t.log().Count("VehicleOpponentManager: the level has no current player; " + truck->Path() + " stays idle"),
            1);
  EXPECT_EQ(t.log().CountPrefix("VehicleOpponentManager:"), 1);
  EXPECT_FALSE(ai->chaseTarget);
  EXPECT_LT(std::fabs(controller->ForwardSpeed()), 1);
}

TEST_F(VehicleOpponentManagerTest, BrakesWhileItsTargetIsSwitchedOff) {
  Start();
  player->SetActive(false);  // the objectives panel or a cutscene is up
  t.Advance(3);
  EXPECT_FALSE(ai->chaseTarget);
  EXPECT_EQ(controller->brakeInput, 1);
  EXPECT_LT(std::fabs(controller->ForwardSpeed()), 1);
  player->SetActive(true);
  t.Advance(3);
  EXPECT_EQ(ai->chaseTarget.Get(), player);
  EXPECT_GT(controller->ForwardSpeed(), 5);
}

TEST_F(VehicleOpponentManagerTest, ASecondClashRestartsTheBackOffAndTheAIComesBackOnceAtFiveSeconds) {
  Start();
  controller->canReverse = false;  // put back at the end
  t.Advance(2);
  opponent->TakeReverse();
  EXPECT_FALSE(ai->Enabled());
  EXPECT_TRUE(controller->canReverse);
  EXPECT_EQ(controller->driveDirection, -1);
  EXPECT_EQ(controller->brakeInput, -1);
  int switchedOn = 0;
  double backAt = -1;
  bool wasOn = false;
  Run(6, [&](double s) {
    if (std::fabs(s - 2) < 1e-6) opponent->TakeReverse();
    if (ai->Enabled() && !wasOn) {
      ++switchedOn;
      backAt = s;
    }
    wasOn = ai->Enabled();
  });
  EXPECT_EQ(switchedOn, 1);
  EXPECT_NEAR(backAt, 5, 0.03);
  EXPECT_FALSE(opponent->IsReversing());
  EXPECT_EQ(controller->driveDirection, 1);
  EXPECT_GE(controller->brakeInput, 0);
  EXPECT_FALSE(controller->canReverse) << "the reverse permission it had before the first clash";
}

TEST_F(VehicleOpponentManagerTest, SwitchedOffMidBackOffItComesBackOnAndDrivingForward) {
  Start();
  t.Advance(3);
  opponent->TakeReverse();
  t.Advance(1);
  ASSERT_LT(controller->ForwardSpeed(), 0);
  truck->SetActive(false);
  EXPECT_FALSE(opponent->IsReversing());
  EXPECT_TRUE(ai->Enabled());
  EXPECT_EQ(controller->driveDirection, 1);
  EXPECT_EQ(controller->brakeInput, 0);
  t.Advance(5);  // the back-off would have ended meanwhile
  truck->SetActive(true);
  EXPECT_TRUE(ai->IsActiveAndEnabled());
  t.Advance(4);
  EXPECT_EQ(controller->driveDirection, 1);
  EXPECT_GT(controller->ForwardSpeed(), 5);
}

TEST_F(VehicleOpponentManagerTest, ATruckFacingPlusXBacksOffAlongMinusX) {
  truck->transform.SetPositionAndRotation({-60, 0.8f, -60}, Quat::Euler({0, 90, 0}));
  t.Advance(1);
  ASSERT_NEAR(truck->transform.Forward().x, 1, 1e-3f);
  Start();
  lm->currentPlayer->SetActive(false);  // it stands until the clash
  t.Advance(1);
  const Vec3 before = Position();
  opponent->TakeReverse();
  const Vec3 push = body->Velocity();
  EXPECT_NEAR(push.x, -1, 1e-3f);
  EXPECT_NEAR(push.z, 0, 1e-3f);
  t.Advance(2.5);
  const Vec3 moved = Position() - before;
  EXPECT_LT(moved.x, -1);
  EXPECT_LT(std::fabs(moved.z), 0.25f * std::fabs(moved.x)) << "not shoved sideways";
}

TEST_F(VehicleOpponentManagerTest, AClashOnASwitchedOffTruckDoesNothing) {
  Start();
  truck->SetActive(false);
  opponent->TakeReverse();
  EXPECT_FALSE(opponent->IsReversing());
  EXPECT_TRUE(ai->Enabled());
}

}  // namespace
}  // namespace rr::test
