// The autopilot in the opponents' arena (stunt level 6, the real content): it hunts instead of
// driving the route, charges whole opponents only, takes each run-up at the route point
// farthest from the opponent it rammed, and finishes the level.
#include "core/SavedProgress.hpp"
#include "gameplay/Autopilot.hpp"
#include "menus/LevelsUiManager.hpp"
#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/scene/SceneManager.hpp"
#include "platform/vehicle/AIDriver.hpp"
#include "support/TestWorld.hpp"
#include "world/DestructionEffect.hpp"
#include "world/VehicleOpponentManager.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using rr::test::TestWorld;

float FlatDistance(rr::Vec3 a, rr::Vec3 b) { return rr::Length(rr::Vec3{a.x - b.x, 0, a.z - b.z}); }

TEST(AutopilotHuntTest, ChargesWholeOpponentsTakesRunUpsAwayFromThemAndFinishesTheArena) {
  TestWorld t;
  SavedProgress::SetString("modeSelected", "stunts");
  SavedProgress::SetInt("stunts_LevelNo", 5);
  LevelsUiManager::levelNo = 6;
  ASSERT_TRUE(t.world().Scenes().LoadNow("game"));
  rr::SceneObject* pilotObject = t.Create("Autopilot");
  pilotObject->KeepAcrossScenes();
  Autopilot* pilot = pilotObject->AddComponent<Autopilot>();

  int runUps = 0, wrongRunUps = 0, chargesAtWrecks = 0;
  rr::Ref<rr::SceneObject> lastTarget;
  bool inRunUp = false;
  for (int frame = 0; frame < 50 * 150 && !t.log().Contains("Autopilot: the level is complete"); ++frame) {
    t.Step(1);
    rr::AIDriver* driver = pilot->Driver();
    if (pilot->CurrentPhase() != Autopilot::Phase::Driving || !driver) continue;
    ASSERT_TRUE(pilot->Hunting());
    if (rr::SceneObject* target = driver->chaseTarget.Get()) {
      const auto* opponent = target->GetComponent<VehicleOpponentManager>();
      ASSERT_NE(opponent, nullptr) << "it charges opponents only";
      if (driver->Enabled() && opponent->destructionEffect->DestructionStarted()) ++chargesAtWrecks;
      lastTarget = target;
    }
    const bool runUp = !driver->route.empty();
    if (runUp && !inRunUp && lastTarget) {
      ++runUps;
      // The point farthest from the opponent it was after.
      const std::vector<rr::Vec3> points = Autopilot::LevelRoute();
      const rr::Vec3 from = lastTarget->transform.Position();
      for (const rr::Vec3& p : points)
        if (FlatDistance(p, from) > FlatDistance(driver->route[0], from) + 0.5f) ++wrongRunUps;
    }
    inRunUp = runUp;
  }
  EXPECT_TRUE(t.log().Contains("Autopilot: driving Truck(copy) at the opponents"));
  EXPECT_FALSE(t.log().Contains("route points")) << "the arena's route is for run-ups, not to drive along";
  EXPECT_GE(runUps, 1);
  EXPECT_EQ(wrongRunUps, 0);
  // While it drives (not while it backs up with the driver off) it never charges a wreck.
  EXPECT_EQ(chargesAtWrecks, 0);
  EXPECT_TRUE(t.log().Contains("Autopilot: Wreck 2 opponent trucks 2/2"));
  EXPECT_TRUE(t.log().Contains("Autopilot: the level is complete"));
  EXPECT_EQ(SavedProgress::GetInt("stunts_LevelNo", 0), 6);
}

}  // namespace
