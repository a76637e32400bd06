// The truck in a level: which template is created and where, the level content of stunt mode,
// the reset to the reset point with its half second of frozen physics, the spin trick's
// cooldown, parking, and the truck's death.
#include "LevelRig.hpp"

#include "core/SavedProgress.hpp"
#include "gameplay/AssetDataScriptable.hpp"
#include "gameplay/AssetManager.hpp"
#include "menus/LevelsUiManager.hpp"
#include "platform/engine/scene/Template.hpp"
#include "platform/physics/RigidBody.hpp"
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

TEST_F(LevelTruckTest, SpinTrickCooldownStartsAfterTheSevenHundredMilliseconds) {
  rig.lm->boostRotationTimerDelay = 3;
  rig.Start();
  rig.lm->Rotate360Vehicle(10);
  t.Advance(0.3);
  rig.lm->Rotate360Vehicle(10);  // inside the window: also goes ahead
  t.Advance(0.38);                // 0.68 s
  EXPECT_EQ(rig.lm->boostRotationTimer, 0.0f);
  t.Advance(0.04);  // the first one is done
  EXPECT_GT(rig.lm->boostRotationTimer, 2.9f);
  t.Advance(0.3);  // 1.02 s: the second one is done and sets the cooldown again
  EXPECT_GT(rig.lm->boostRotationTimer, 2.9f);

  // During the cooldown a call does nothing, and the cooldown runs down without a level clock.
  t.Advance(0.5);
  const float left = rig.lm->boostRotationTimer;
  rig.lm->Rotate360Vehicle(10);
  t.Advance(1);
  EXPECT_NEAR(rig.lm->boostRotationTimer, left - 1.0f, 0.03f);

  t.Advance(2);
  EXPECT_LE(rig.lm->boostRotationTimer, 0.0f);
  rig.lm->Rotate360Vehicle(10);
  t.Advance(0.72);
  EXPECT_GT(rig.lm->boostRotationTimer, 2.9f);
}

TEST_F(LevelTruckTest, SpinTrickEndsQuietlyWhenTheSceneEndsDuringItsWait) {
  rig.Start();
  rig.lm->Rotate360Vehicle(10);
  t.world().Destroy(&rig.lm->Owner());
  t.Advance(1);  // the task resumes, finds no manager and ends
  EXPECT_FALSE(LevelManager::instance);
}

TEST_F(LevelTruckTest, ParkingSetsTheAngularDrag) {
  StartWithTruck();
  rig.lm->SetVehicleParked();
  EXPECT_EQ(rig.lm->currentRb->angularDamping, 2.0f);
  t.Step(2);
}

TEST_F(LevelTruckTest, TheTrucksDeathShowsTheFailPanel) {
  rr::SceneObject* truck = t.Create("Truck");
  VehiclePlayer* player = truck->AddComponent<VehiclePlayer>();
  rig.Start();
  player->OnPlayerDeath();
  EXPECT_TRUE(rig.failPanel->ActiveSelf());
  EXPECT_EQ(CountEvents(t, "Failed Level0"), 1);

  t.world().Destroy(&rig.lm->Owner());
  t.Step(1);
  player->OnPlayerDeath();  // no level manager: nothing to show
  EXPECT_EQ(CountEvents(t, "Failed Level0"), 1);
}

}  // namespace
