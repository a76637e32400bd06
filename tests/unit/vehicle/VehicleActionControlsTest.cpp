// The trick controls with a level manager on the test track: nothing fires before the level
// starts; then boost, NOS, spin and reset each act on the level's truck with the scene's forces;
// once the level is complete or failed, neither the controls nor the driving keys (nor an AI
// driver standing in for the player) move the truck. Toggled, a press switches the handbrake on
// and the next off, and a boost switched on boosts again after each boost until switched off.
#include "core/SavedProgress.hpp"
#include "platform/engine/scene/SceneLoader.hpp"
#include "platform/engine/scene/SceneManager.hpp"
#include "platform/engine/scene/Template.hpp"
#include "platform/vehicle/AIDriver.hpp"
#include "platform/vehicle/FollowCamera.hpp"
#include "unit/gameplay/LevelRig.hpp"
#include "vehicle/VehicleActionControls.hpp"
#include "vehicle/VehicleBoosterEffect.hpp"
#include "vehicle/VehiclePlayer.hpp"

#include <gtest/gtest.h>

namespace rr::test {
namespace {

class VehicleActionControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(t.world().Scenes().LoadNow("testtrack"));
    t.world().Destroy(t.Find("Truck"));
    rig = std::make_unique<LevelRig>(t);
    std::vector<std::string> errors;
    auto prefab = SceneLoader::ReadPrefab("prefabs/trucks/truck_1.json", t.world().Assets(), errors);
    ASSERT_TRUE(prefab);
    rig->lm->playerVehicle = {Template::FromPrefab(prefab)};
    rig->lm->vehicleCamera = t.Find("Main Camera")->GetComponent<FollowCamera>();
    rig->lm->boostRotationTimerDelay = 5;
    controls = rig->lm->Owner().AddComponent<VehicleActionControls>();
    controls->boostForce = 120;
    controls->spinBoostForce = 70;
    rig->Start();
    truck = rig->lm->currentPlayer.Get();
    ASSERT_NE(truck, nullptr);
    truck->transform.SetPositionAndRotation({-60, 1, -60}, Quat::Identity());
    booster = truck->GetComponent<VehicleBoosterEffect>();
    controller = truck->GetComponent<VehicleController>();
  }
  // Presses and lets go of a control over two frames.
  void Tap(const char* control) {
    t.world().Input().QueuePress(control);
    t.Step(1);
    t.world().Input().QueueRelease(control);
    t.Step(1);
  }

  TestWorld t;
  std::unique_ptr<LevelRig> rig;
  VehicleActionControls* controls = nullptr;
  SceneObject* truck = nullptr;
  VehicleBoosterEffect* booster = nullptr;
  VehicleController* controller = nullptr;
};

TEST_F(VehicleActionControlsTest, TheControlsActOnTheLevelsTruckOnceTheLevelHasStarted) {
  const float T = controller->maxEngineTorque;
  Tap("boost");
  Tap("nos");
  EXPECT_EQ(controller->maxEngineTorque, T) << "the truck is still switched off";
  EXPECT_EQ(booster->currentBoostForce, 50);
  EXPECT_FALSE(booster->isNOSActive);

  rig->lm->StartLevel();
  t.Advance(1.5);
  Tap("boost");
  EXPECT_EQ(controller->maxEngineTorque, 2 * T);
  EXPECT_EQ(booster->currentBoostForce, 120);
  Tap("nos");
  EXPECT_TRUE(booster->isNOSActive);
  EXPECT_EQ(controller->maxEngineTorque, 2 * T + booster->nosBoostForce);

  t.Advance(3.5);
  Tap("spin");
  EXPECT_EQ(booster->currentBoostForce, 70) << "the spin trick's boost";
  t.Advance(0.8);
  EXPECT_FALSE(controller->Enabled()) << "spinning, 0.7 s after the press";
  EXPECT_GT(rig->lm->boostRotationTimer, 4);

  const float y = truck->transform.Position().y;
  t.log().Clear();
  Tap("reset");
  EXPECT_EQ(t.log().Count("Vehicle position has been reset."), 1);
  EXPECT_GT(truck->transform.Position().y, y + 1.5f);
}

TEST_F(VehicleActionControlsTest, ToggledTheHandbrakeAndTheBoostStayOnUntilPressedAgain) {
  SavedProgress::SetInt("handbrakeToggle", 1);
  SavedProgress::SetInt("boostToggle", 1);
  rig->lm->StartLevel();
  t.Advance(1.5);
  Tap("handbrake");
  t.Step(3);
  EXPECT_EQ(controller->handbrakeInput, 1) << "the key is up, the handbrake stays on";
  Tap("handbrake");
  t.Step(3);
  EXPECT_EQ(controller->handbrakeInput, 0);

  const float T = controller->maxEngineTorque;
  Tap("boost");
  EXPECT_EQ(controller->maxEngineTorque, 2 * T);
  t.Advance(booster->boostDuration + 0.2);
  EXPECT_EQ(controller->maxEngineTorque, 2 * T) << "a second boost after the first";
  Tap("boost");
  t.Advance(booster->boostDuration + 0.2);
  EXPECT_EQ(controller->maxEngineTorque, T) << "switched off, the last boost ran out";

  // Held again, as by default: the handbrake lets go with its key.
  SavedProgress::SetInt("handbrakeToggle", 0);
  t.Step(1);
  t.world().Input().QueuePress("handbrake");
  t.Step(2);
  EXPECT_EQ(controller->handbrakeInput, 1);
  t.world().Input().QueueRelease("handbrake");
  t.Step(2);
  EXPECT_EQ(controller->handbrakeInput, 0);
}

enum class RunEnd { Complete, Fail };

class ControlsAfterTheEndTest : public VehicleActionControlsTest, public ::testing::WithParamInterface<RunEnd> {};

TEST_P(ControlsAfterTheEndTest, TheTruckIsOutOfThePlayersHands) {
  rig->lm->StartLevel();
  t.Advance(1.5);
  const float T = controller->maxEngineTorque;
  t.world().Input().QueuePress("throttle");
  t.world().Input().QueuePress("steer_left");
  t.Step(2);
  ASSERT_EQ(controller->throttleInput, 1);
  ASSERT_EQ(controller->steerInput, -1);
  // The autopilot drives as the player does, through a driver on the truck.
  AIDriver* driver = truck->AddComponent<AIDriver>();
  driver->route = {truck->transform.Position() + Vec3{0, 0, 200}};
  t.Step(5);
  ASSERT_GT(controller->throttleInput, 0);

  if (GetParam() == RunEnd::Complete) rig->lm->ShowLevelCompletePanel();
  else rig->lm->ShowLevelFailPanel();
  EXPECT_FALSE(rig->lm->PlayerControlsOn());
  t.Step(2);  // the keys are still held
  EXPECT_FALSE(driver->Enabled());
  EXPECT_FALSE(controller->playerControlled);
  EXPECT_EQ(controller->throttleInput, 0);
  EXPECT_EQ(controller->steerInput, 0);
  EXPECT_EQ(controller->brakeInput, 0);

  t.log().Clear();
  Tap("boost");
  Tap("nos");
  Tap("spin");
  Tap("reset");
  rig->lm->BoostVehicle(30);
  rig->lm->Nos();
  rig->lm->Rotate360Vehicle(30);
  rig->lm->vehiclePlayer->TriggerBooster(30);
  rig->lm->vehiclePlayer->Nos();
  rig->lm->vehiclePlayer->ResetVehicle();
  rig->lm->vehiclePlayer->Rotate360();
  t.Advance(1);
  EXPECT_EQ(controller->maxEngineTorque, T) << "no boost and no NOS";
  EXPECT_EQ(booster->currentBoostForce, 50);
  EXPECT_FALSE(booster->isNOSActive);
  EXPECT_TRUE(controller->Enabled()) << "no spin";
  EXPECT_EQ(rig->lm->boostRotationTimer, 0.0f);
  EXPECT_EQ(t.log().Count("Vehicle position has been reset."), 0);
  EXPECT_EQ(controller->throttleInput, 0);
}

INSTANTIATE_TEST_SUITE_P(RunEnds, ControlsAfterTheEndTest, ::testing::Values(RunEnd::Complete, RunEnd::Fail),
                         [](const ::testing::TestParamInfo<RunEnd>& i) {
                           return i.param == RunEnd::Complete ? "Complete" : "Fail";
                         });

}  // namespace
}  // namespace rr::test
