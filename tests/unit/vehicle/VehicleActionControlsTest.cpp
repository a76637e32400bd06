// The trick controls with a level manager on the test track: nothing fires before the level
// starts; then boost, NOS, spin and reset each act on the level's truck with the scene's forces.
#include "platform/engine/scene/SceneLoader.hpp"
#include "platform/engine/scene/SceneManager.hpp"
#include "platform/engine/scene/Template.hpp"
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

}  // namespace
}  // namespace rr::test
