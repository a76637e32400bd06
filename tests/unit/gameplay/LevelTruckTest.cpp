// The truck in a level: which template is created and where, the level content of stunt mode,
// the reset to the reset point with its half second of frozen physics, the spin trick's boosts,
// spins and cooldown, tricks asked of a truck that is still switched off, parking, and the
// truck's death.
#include "LevelRig.hpp"

#include "core/SavedProgress.hpp"
#include "gameplay/AssetDataScriptable.hpp"
#include "gameplay/AssetManager.hpp"
#include "menus/LevelsUiManager.hpp"
#include "platform/engine/scene/Template.hpp"
#include "platform/physics/RigidBody.hpp"
#include "platform/vehicle/VehicleController.hpp"
#include "vehicle/VehicleBoosterEffect.hpp"
#include "vehicle/VehiclePlayer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

using rr::test::CountEvents;
using rr::test::LevelRig;
using rr::test::TestWorld;

bool Near(rr::Vec3 a, rr::Vec3 b) {
  return std::abs(a.x - b.x) < 1e-4f && std::abs(a.y - b.y) < 1e-4f && std::abs(a.z - b.z) < 1e-4f;
}

class LevelTruckTest : public ::testing::Test {
 protected:
  // A truck template as authored: switched off, at its own place.
  rr::SceneObject* AddTruckTemplate(const std::string& name) {
    rr::SceneObject* truck = t.Create(name);
    truck->transform.SetPosition({1, 2, 3});
    truck->AddComponent<rr::RigidBody>();
    truck->SetActive(false);
    rig.lm->playerVehicle.push_back(rr::Template::FromObject(truck));
    return truck;
  }
  // Stunt mode with the stored choices, and an asset table holding "stunts_level_2".
  void UseStoredChoices(int truckIndex) {
    rig.lm->use_DefaultMode = rig.lm->use_DefaultChallenge = rig.lm->use_DefaultLevel = false;
    SavedProgress::SetString("modeSelected", "stunts");
    SavedProgress::SetInt("selectedItemIndex", truckIndex);
    LevelsUiManager::levelNo = 2;
    rr::SceneObject* content = t.Create("Content");
    content->SetActive(false);
    auto table = std::make_shared<AssetDataScriptable>();
    table->assetData.push_back({"stunts_level_2", rr::Template::FromObject(content), {}, {}});
    AssetManager* am = t.Create("Assets")->AddComponent<AssetManager>();
    am->assetDataScriptable = rr::AssetRef<AssetDataScriptable>(table);
    rig.lm->assetManager = am;
  }
  void StartWithTruck() {
    AddTruckTemplate("Truck");
    rig.Start();
    rig.lm->StartLevel();
  }
  // A truck template with the game's boost and player components on its controller; its body
  // is kinematic, so only the tricks move it. The created truck is switched off until StartLevel.
  void AddTrickTruckTemplate() {
    rr::SceneObject* truck = AddTruckTemplate("Truck");
    truck->GetComponent<rr::RigidBody>()->kinematic = true;
    auto* controller = truck->AddComponent<rr::VehicleController>();
    auto* booster = truck->AddComponent<VehicleBoosterEffect>();
    auto* player = truck->AddComponent<VehiclePlayer>();
    player->vehicleController = controller;
    player->vehicleBoosterEffect = booster;
    rig.lm->playerVehicle.back() = rr::Template::FromObject(truck);
  }
  rr::VehicleController& Controller() const { return *rig.lm->truckController; }
  VehicleBoosterEffect& Booster() const { return *rig.lm->vehiclePlayer->vehicleBoosterEffect; }
  float Torque() const { return Controller().maxEngineTorque; }
  float Yaw() const { return rig.lm->currentPlayer->transform.Euler().y; }

  TestWorld t;
  LevelRig rig{t};
};

TEST(LevelTruckIndexTest, StoredIndexPicksTheTemplateAndAnIndexOutsideFallsBackToTheFirst) {
  struct Case {
    int stored;
    const char* created;
    bool warned;
  };
  for (Case c : {Case{1, "B(copy)", false}, Case{7, "A(copy)", true}, Case{-1, "A(copy)", true}}) {
    SCOPED_TRACE(c.stored);
    TestWorld w;
    LevelRig r{w};
    for (const char* name : {"A", "B"}) {
      rr::SceneObject* truck = w.Create(name);
      truck->SetActive(false);
      r.lm->playerVehicle.push_back(rr::Template::FromObject(truck));
    }
    r.lm->use_DefaultPlayers = false;
    SavedProgress::SetInt("selectedItemIndex", c.stored);
    r.Start();
    ASSERT_TRUE(r.lm->currentPlayer);
    EXPECT_EQ(r.lm->currentPlayer->Name(), c.created);
    EXPECT_EQ(r.lm->currentPlayerIndex, c.stored);
    EXPECT_EQ(w.log().CountPrefix("LevelManager: truck index"), c.warned ? 1 : 0);
  }
}

TEST_F(LevelTruckTest, StuntModePlacesTheTruckAndCreatesTheLevelContent) {
  AddTruckTemplate("Truck");
  UseStoredChoices(0);
  rig.lm->stuntPos4VehicleSpawn = {0, 0.5f, 40};
  rig.Start();
  ASSERT_TRUE(rig.lm->currentPlayer);
  EXPECT_EQ(rig.lm->currentMode, "stunts");
  EXPECT_EQ(rig.lm->currentLevelIndex, 2);
  EXPECT_TRUE(Near(rig.lm->currentPlayer->transform.LocalPosition(), {0, 0.5f, 40}));
  EXPECT_NEAR(rig.lm->currentPlayer->transform.LocalEuler().y, 180, 1e-3);
  EXPECT_TRUE(t.Find("Assets/Content(copy)"));
  EXPECT_TRUE(rig.lm->TruckRb);

  // The truck stays off through the objectives; the level start switches it on.
  t.Advance(2);
  EXPECT_FALSE(rig.lm->currentPlayer->ActiveSelf());
  rig.lm->StartLevel();
  EXPECT_TRUE(rig.lm->currentPlayer->ActiveSelf());
  EXPECT_TRUE(rig.hud->ActiveSelf());
  EXPECT_EQ(rig.lm->currentRb, rig.lm->TruckRb);
}

TEST_F(LevelTruckTest, OtherModesLeaveTheTruckAtItsTemplatePoseAndCreateNoContent) {
  AddTruckTemplate("Truck");
  UseStoredChoices(0);
  SavedProgress::SetString("modeSelected", "open world");
  rig.Start();
  ASSERT_TRUE(rig.lm->currentPlayer);
  EXPECT_TRUE(Near(rig.lm->currentPlayer->transform.Position(), {1, 2, 3}));
  EXPECT_FALSE(t.Find("Assets/Content(copy)"));
  EXPECT_EQ(rig.lm->currentLevelIndex, 2);  // still read
}

TEST_F(LevelTruckTest, ResetThreeTimesInHalfASecondJumpsEachTimeAndRestoresPhysicsAfterTheFirstHalfSecond) {
  // Before the level has started there is no body to reset.
  AddTruckTemplate("Truck");
  rig.Start();
  rig.lm->ResetVehicle();
  EXPECT_TRUE(Near(rig.lm->currentPlayer->transform.Position(), {1, 2, 3}));

  rig.lm->StartLevel();
  rr::RigidBody* body = rig.lm->currentRb.Get();
  ASSERT_TRUE(body);
  body->interpolate = true;
  rr::SceneObject& truck = *rig.lm->currentPlayer;
  for (int i = 0; i < 3; ++i) {
    truck.transform.SetPosition({50.0f + static_cast<float>(i), 0, 0});
    rig.lm->ResetVehicle();
    EXPECT_TRUE(Near(truck.transform.Position(), {5, 1, -3}));
    EXPECT_NEAR(truck.transform.Euler().y, 90, 1e-3);
    EXPECT_FALSE(body->affectedByGravity);
    EXPECT_FALSE(body->interpolate);
    EXPECT_TRUE(body->lockMoveX && body->lockMoveY && body->lockMoveZ && body->lockTurnX && body->lockTurnY &&
                body->lockTurnZ);
    if (i < 2) t.Advance(0.2);
  }
  t.Advance(0.08);  // 0.48 s after the first reset
  EXPECT_FALSE(body->affectedByGravity);
  t.Advance(0.04);
  EXPECT_TRUE(body->affectedByGravity);
  EXPECT_TRUE(body->interpolate);
  EXPECT_FALSE(body->lockMoveX || body->lockMoveY || body->lockMoveZ || body->lockTurnX || body->lockTurnY ||
               body->lockTurnZ);
  EXPECT_FALSE(rig.lm->resetRoutine);

  // The next reset freezes again for its own half second.
  rig.lm->ResetVehicle();
  t.Advance(0.3);
  EXPECT_FALSE(body->affectedByGravity);
  t.Advance(0.22);
  EXPECT_TRUE(body->affectedByGravity);
}

TEST_F(LevelTruckTest, TwoSpinTricksWithinTheSevenHundredMillisecondsBoostTwiceAndSpinTwiceThenTheCooldownHolds) {
  AddTrickTruckTemplate();
  rig.lm->boostRotationTimerDelay = 5;
  rig.Start();
  rig.lm->StartLevel();
  t.Step(1);
  const float T = Torque();
  const float yaw = Yaw();
  ASSERT_GT(T, 0);

  rig.lm->Rotate360Vehicle(10);
  EXPECT_EQ(Torque(), 2 * T) << "the first boost";
  EXPECT_EQ(Booster().currentBoostForce, 10);
  t.Advance(0.3);
  rig.lm->Rotate360Vehicle(20);  // inside the window: it goes ahead too
  EXPECT_EQ(Torque(), 4 * T) << "the second boost on top of the first";
  EXPECT_EQ(Booster().currentBoostForce, 20);
  t.Advance(0.38);  // 0.68 s: no spin and no cooldown yet
  EXPECT_TRUE(Controller().Enabled());
  EXPECT_EQ(Yaw(), yaw);
  EXPECT_EQ(rig.lm->boostRotationTimer, 0.0f);
  t.Advance(0.04);  // the first one spins and sets the cooldown
  EXPECT_FALSE(Controller().Enabled());
  EXPECT_GT(rig.lm->boostRotationTimer, 4.9f);
  t.Advance(0.3);  // 1.02 s: the second one cuts the first spin and turns a full turn from there
  EXPECT_GT(rig.lm->boostRotationTimer, 4.9f);
  t.Advance(2.4);  // 3.42 s: the first spin alone would be over
  EXPECT_FALSE(Controller().Enabled());
  t.Advance(0.3);
  EXPECT_TRUE(Controller().Enabled());
  // One spin would end a whole degree past the start; the first spin's 0.3 s (about 42°) stay.
  const float turned = rr::DeltaAngle(yaw, Yaw());
  EXPECT_GT(turned, 35.0f);
  EXPECT_LT(turned, 50.0f);
  EXPECT_EQ(Torque(), T) << "both boosts are over";

  // During the cooldown a call does nothing, and the cooldown runs down without a level clock.
  const float left = rig.lm->boostRotationTimer;
  rig.lm->Rotate360Vehicle(30);
  EXPECT_EQ(Torque(), T);
  EXPECT_EQ(Booster().currentBoostForce, 20);
  t.Advance(1);
  EXPECT_NEAR(rig.lm->boostRotationTimer, left - 1.0f, 0.03f);
  EXPECT_TRUE(Controller().Enabled());

  t.Advance(left);
  EXPECT_LE(rig.lm->boostRotationTimer, 0.0f);
  rig.lm->Rotate360Vehicle(30);
  EXPECT_EQ(Torque(), 2 * T);
  t.Advance(0.72);
  EXPECT_FALSE(Controller().Enabled());
  EXPECT_GT(rig.lm->boostRotationTimer, 4.9f);
}

TEST(LevelTruckOffTest, TricksAskedOfTheTruckBeforeTheLevelStartsLeaveItAlone) {
  // The HUD's buttons are live while the objectives are up and the truck is still switched off.
  struct Case {
    const char* what;
    void (*ask)(LevelManager&);
  };
  const Case cases[] = {
      {"boost", [](LevelManager& lm) { lm.BoostVehicle(40); }},
      {"nos", [](LevelManager& lm) { lm.Nos(); }},
      {"spin", [](LevelManager& lm) { lm.Rotate360Vehicle(40); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestWorld w;
    LevelRig r{w};
    rr::SceneObject* truck = w.Create("Truck");
    truck->AddComponent<rr::RigidBody>()->kinematic = true;
    auto* controller = truck->AddComponent<rr::VehicleController>();
    auto* player = truck->AddComponent<VehiclePlayer>();
    player->vehicleController = controller;
    player->vehicleBoosterEffect = truck->AddComponent<VehicleBoosterEffect>();
    truck->SetActive(false);
    r.lm->playerVehicle.push_back(rr::Template::FromObject(truck));
    r.Start();
    rr::VehicleController& created = *r.lm->truckController;
    const float T = created.maxEngineTorque;
    const float yaw = r.lm->currentPlayer->transform.Euler().y;

    c.ask(*r.lm);
    w.Advance(1);
    r.lm->StartLevel();
    w.Advance(0.02);
    VehicleBoosterEffect& booster = *r.lm->vehiclePlayer->vehicleBoosterEffect;
    EXPECT_EQ(booster.originalTorque, T);
    EXPECT_FALSE(booster.isOnCooldown);
    EXPECT_EQ(booster.currentBoostForce, 50) << "no boost was asked of the truck";
    EXPECT_TRUE(created.Enabled()) << "no spin";
    w.Advance(6);
    EXPECT_EQ(created.maxEngineTorque, T) << "the truck keeps its engine";
    EXPECT_EQ(r.lm->currentPlayer->transform.Euler().y, yaw);
    EXPECT_EQ(r.lm->boostRotationTimer, 0.0f);
    r.lm->Nos();  // and NOS works once the truck is on
    EXPECT_EQ(created.maxEngineTorque, T + booster.nosBoostForce);
  }
}

TEST_F(LevelTruckTest, SpinTrickEndsQuietlyWhenTheSceneEndsDuringItsWait) {
  AddTrickTruckTemplate();
  rig.Start();
  rig.lm->StartLevel();
  t.Step(1);
  rr::SceneObject* truck = rig.lm->currentPlayer.Get();
  rr::VehicleController& controller = Controller();
  const float yaw = Yaw();
  rig.lm->Rotate360Vehicle(10);
  t.world().Destroy(&rig.lm->Owner());
  t.Advance(1);  // the task resumes, finds no manager and ends
  EXPECT_FALSE(LevelManager::instance);
  EXPECT_FALSE(LevelHost::instance);
  EXPECT_TRUE(controller.Enabled()) << "no spin";
  EXPECT_EQ(truck->transform.Euler().y, yaw);
}

TEST_F(LevelTruckTest, ParkingSetsTheAngularDrag) {
  StartWithTruck();
  rig.lm->SetVehicleParked();
  EXPECT_EQ(rig.lm->currentRb->angularDamping, 2.0f);
  t.Step(2);
}

TEST_F(LevelTruckTest, TheTrucksDeathShowsTheFailPanelOncePerRun) {
  rr::SceneObject* truck = t.Create("Truck");
  VehiclePlayer* player = truck->AddComponent<VehiclePlayer>();
  rig.Start();
  player->OnPlayerDeath();
  EXPECT_TRUE(rig.failPanel->ActiveSelf());
  EXPECT_EQ(CountEvents(t, "Failed Level0"), 1);

  // A fall reaches the fail zone with several colliders, and the clock may run out after it:
  // the run has failed already.
  rig.failPanel->SetActive(false);
  rig.hud->SetActive(true);
  rig.lm->ShowLevelFailPanel();
  player->OnPlayerDeath();
  rig.lm->maxTime = 1;
  rig.lm->currentChallenge = "time attack";
  rig.lm->StartLevel();
  t.Advance(1.5);
  EXPECT_FALSE(rig.failPanel->ActiveSelf());
  EXPECT_TRUE(rig.hud->ActiveSelf());
  EXPECT_EQ(CountEvents(t, "Failed Level0"), 1);

  t.world().Destroy(&rig.lm->Owner());
  t.Step(1);
  player->OnPlayerDeath();  // no level manager: nothing to show
  EXPECT_EQ(CountEvents(t, "Failed Level0"), 1);
}

}  // namespace
