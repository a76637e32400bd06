// The program-wide values: the saved level counter, the banner flag and the chosen level number.
#include "core/SavedProgress.hpp"
#include "menus/GlobalValues.hpp"
#include "menus/LevelsUiManager.hpp"
#include "support/TestWorld.hpp"

#include <gtest/gtest.h>

namespace {

using rr::test::TestWorld;

// Level() keeps no copy of its own. The second half writes 9 straight to the saved key after
// Level(4), so a remembered value would still read 4 and fail.
TEST(GlobalValuesTest, LevelIsTheSavedCounterAndReadsZeroOnAFreshInstall) {
  TestWorld t;
  EXPECT_EQ(GlobalValues::Level(), 0);
  GlobalValues::Level(4);
  EXPECT_EQ(SavedProgress::GetInt("Level"), 4);
  SavedProgress::SetInt("Level", 9);
  EXPECT_EQ(GlobalValues::Level(), 9);
}

TEST(GlobalValuesTest, StaticsSurviveSceneLoadsAndStartAsTheProgramStarts) {
  {
    TestWorld t;
    EXPECT_FALSE(GlobalValues::HideBanner);
    EXPECT_EQ(static_cast<int>(LevelsUiManager::levelNo), 0);
    GlobalValues::HideBanner = true;
    LevelsUiManager::levelNo = 3;
    ASSERT_TRUE(t.LoadScene(R"({ "objects": [ { "name": "Other" } ] })"));
    EXPECT_TRUE(GlobalValues::HideBanner);
    EXPECT_EQ(static_cast<int>(LevelsUiManager::levelNo), 3);
    GlobalValues::HideBannerMR();  // no ad manager: nothing to hide, nothing fails
  }
  // The inner block has ended the first world by now, so this one stands for a new program start.
  // HideBanner was left true and levelNo 3, and both must be back at their defaults.
  TestWorld next;
  EXPECT_FALSE(GlobalValues::HideBanner);
  EXPECT_EQ(static_cast<int>(LevelsUiManager::levelNo), 0);
}

TEST(GlobalValuesTest, InstanceIsTheLiveComponent) {
  TestWorld t;
  rr::SceneObject* o = t.Create("Globals");
  GlobalValues* g = o->AddComponent<GlobalValues>();
  EXPECT_EQ(GlobalValues::instance, g);
  t.world().Destroy(o);
  // The reference is checked only after a step has followed Destroy, so nothing here promises that
  // it empties inside the Destroy call itself.
  t.Step(1);
  EXPECT_FALSE(GlobalValues::instance);
}

}  // namespace
