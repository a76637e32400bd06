// Unlocking a level with an ad: the button opens at once, its lock decorations swap, the
// "Level" counter rises and the mode's progress rises to the bought level (never falls).
// Without a rewarded ad nothing unlocks; short lists are skipped with a warning.
#include "ads/AdsManager.hpp"
#include "core/SavedProgress.hpp"
#include "menus/GlobalValues.hpp"
#include "menus/LevelSkip.hpp"
#include "platform/engine/ui/Button.hpp"
#include "support/TestWorld.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using rr::test::TestWorld;

class LevelSkipTest : public ::testing::Test {
 protected:
  // Five level buttons (2 to 5 locked) and each locked level's decorations, three a level
  // (two for level 5), or as many as given.
  LevelSkip& Load(int buttons = 5, int fiveDecorations = 2) {
    std::string objects, buttonRefs;
    for (int i = 1; i <= 5; ++i) {
      const std::string n = std::to_string(i);
      objects += R"({ "id": "b)" + n + R"(", "name": "Level)" + n +
                 R"(", "components": [ { "type": "Button", "fields": { "interactable": )" +
                 (i == 1 ? "true" : "false") + R"( } } ] },)";
      // The count shortens only the all_Buttons list. All five button objects are still created,
      // so a test can check that a button left out of the list stays as it was.
      if (i <= buttons) buttonRefs += std::string(i > 1 ? "," : "") + R"({ "ref": "b)" + n + R"(" })";
    }
    // Does two things: it appends the decoration objects to the scene text and returns the list of
    // references to them. Object d20 is the first decoration of level 2. The third of a set starts
    // inactive, as it is the one an unlock switches on.
    auto decorations = [&](int level, int count) {
      std::string refs;
      for (int d = 0; d < count; ++d) {
        const std::string id = "d" + std::to_string(level) + std::to_string(d);
        objects +=
            R"({ "id": ")" + id + R"(", "name": ")" + id + R"(", "active": )" + (d == 2 ? "false" : "true") + " },";
        refs += std::string(d ? "," : "") + R"({ "ref": ")" + id + R"(" })";
      }
      return "[" + refs + "]";
    };
    // Must be built before the scene text is put together, since each decorations call still adds
    // objects to it. Those objects end in a comma, which is valid only because the Skip object
    // always follows them.
    const std::string fields = R"("all_Buttons": [)" + buttonRefs + R"(], "levelBtns": { "ref": "b2" }, "lockimg": )" +
                               decorations(2, 3) + R"(, "levelBtnthrd": { "ref": "b3" }, "lockimgthrd": )" +
                               decorations(3, 3) + R"(, "levelBtnfor": { "ref": "b4" }, "lockimgfor": )" +
                               decorations(4, 3) + R"(, "levelBtnfive": { "ref": "b5" }, "lockimgfive": )" +
                               decorations(5, fiveDecorations);
    std::vector<std::string> errors;
    EXPECT_TRUE(t.LoadScene(R"({ "objects": [ )" + objects + R"(
        { "name": "Skip", "components": [ { "type": "LevelSkip", "fields": { )" +
                                fields + R"( } } ] } ] })",
                            &errors))
        << (errors.empty() ? "" : errors[0]);
    return *t.Find("Skip")->GetComponent<LevelSkip>();
  }
  bool Clickable(int level) {
    return t.Find("Level" + std::to_string(level))->GetComponent<rr::Button>()->interactable;
  }
  bool Shown(int level, int decoration) {
    return t.Find("d" + std::to_string(level) + std::to_string(decoration))->ActiveSelf();
  }
  TestWorld t{rr::test::TestWorldOptions{.realAssets = false}};
};

TEST_F(LevelSkipTest, AWatchedAdOpensItsLevelAndRaisesTheProgressToIt) {
  struct Case {
    int level;
    void (LevelSkip::*unlock)();
    int progressBefore;
    int progressAfter;
  };
  // Opening level n needs a progress of n - 1, and the result is the larger of that and the old
  // value. Level 4 at progress 1 gives 3, while level 2 at progress 3 stays at 3 and level 5 at
  // progress 5 stays at 5.
  for (Case c : {Case{2, &LevelSkip::RewardUnlockSecond, 0, 1}, Case{3, &LevelSkip::RewardUnlockThree, 0, 2},
                 Case{4, &LevelSkip::RewardUnlockFor, 1, 3}, Case{5, &LevelSkip::RewardUnlockFive, 0, 4},
                 Case{2, &LevelSkip::RewardUnlockSecond, 3, 3}, Case{5, &LevelSkip::RewardUnlockFive, 5, 5}}) {
    SCOPED_TRACE("level " + std::to_string(c.level) + " at progress " + std::to_string(c.progressBefore));
    SavedProgress::SetString("modeSelected", "stunts");
    SavedProgress::SetInt("stunts_LevelNo", c.progressBefore);
    // Reset for every case, so the single increment always ends at 3, whatever the level and even
    // when the progress does not move.
    SavedProgress::SetInt("Level", 2);
    t.log().Clear();
    // Loading the scene afresh locks levels 2 to 5 again, so the loop below can demand that just
    // the one unlocked level is clickable. Level 1 is left out because it starts open.
    LevelSkip& skip = Load();
    (skip.*c.unlock)();
    for (int level = 2; level <= 5; ++level) EXPECT_EQ(Clickable(level), level == c.level) << level;
    EXPECT_FALSE(Shown(c.level, 0));
    EXPECT_FALSE(Shown(c.level, 1));
    // Level 5 has just two decorations, so there is no third object to look up.
    if (c.level < 5) {
      EXPECT_TRUE(Shown(c.level, 2));
    }
    EXPECT_EQ(GlobalValues::Level(), 3);
    EXPECT_EQ(SavedProgress::GetInt("stunts_LevelNo"), c.progressAfter);
    // The progress key has to show up in the log in every case, including those where the value
    // stays the same.
    EXPECT_TRUE(t.log().Contains("stunts_LevelNo"));
    EXPECT_THAT(t.log().Texts(rr::LogLevel::Warn), ::testing::IsEmpty());
  }
}

TEST_F(LevelSkipTest, TheProgressOfTheSavedModeRises) {
  SavedProgress::SetString("modeSelected", "open world");
  SavedProgress::SetInt("stunts_LevelNo", 0);
  Load().RewardUnlockThree();
  // The key is the saved mode name followed by _LevelNo, so "open world" gives "open
  // world_LevelNo" and the stunts progress must stay at 0.
  EXPECT_EQ(SavedProgress::GetInt("open world_LevelNo"), 2);
  EXPECT_EQ(SavedProgress::GetInt("stunts_LevelNo"), 0);
}

TEST_F(LevelSkipTest, ShortListsAreSkippedWithAWarning) {
  SavedProgress::SetString("modeSelected", "stunts");
  // Two entries in all_Buttons and one decoration for level 5. The unlock does what it can: it
  // hides that decoration and raises the progress to 4. Button 5 stays locked although
  // levelBtnfive refers to it, because the button is looked up in all_Buttons.
  LevelSkip& skip = Load(2, 1);
  skip.RewardUnlockFive();
  EXPECT_FALSE(Clickable(5));
  EXPECT_FALSE(Shown(5, 0));
  EXPECT_EQ(SavedProgress::GetInt("stunts_LevelNo"), 4);
  EXPECT_THAT(t.log().Texts(rr::LogLevel::Warn),
              ::testing::ElementsAre("LevelSkip: no level button 5 in all_Buttons (2 there)",
                                     "LevelSkip: level 5 has 1 lock decorations of 2; the rest are skipped"));
}

TEST_F(LevelSkipTest, WithoutARewardedAdNothingUnlocks) {
  SavedProgress::SetString("modeSelected", "stunts");
  LevelSkip& skip = Load();
  // The banner flag is set and the delayed hide is scheduled even though no ad can be shown. The
  // scheduled call has run by 0.3 s and must cope with there being no manager.
  skip.RewardLoadtwoADS();  // no ad manager: no ad is asked for
  EXPECT_TRUE(GlobalValues::HideBanner);
  EXPECT_TRUE(skip.IsScheduled("hideTheBanner"));
  t.Advance(0.3);
  EXPECT_FALSE(skip.IsScheduled("hideTheBanner"));

  AdsManager* ads = t.Create("Ads")->AddComponent<AdsManager>();
  skip.RewardLoadFiveADS();  // an ad manager with no ad ready yet: no answer at all
  t.Advance(0.3);
  // The order is part of the check: the rewarded ad is asked for before the MREC is hidden.
  EXPECT_THAT(ads->Requests(), ::testing::ElementsAre("mrec", "rewarded", "hide mrec"));
  for (int level = 2; level <= 5; ++level) EXPECT_FALSE(Clickable(level));
  EXPECT_TRUE(Shown(2, 0));
  EXPECT_TRUE(Shown(5, 0));
  // The key must be missing, not merely 0, which shows that the unlock never touched the progress.
  EXPECT_FALSE(SavedProgress::HasKey("stunts_LevelNo"));
  EXPECT_EQ(GlobalValues::Level(), 0);
}

}  // namespace

namespace {

TEST_F(LevelSkipTest, AnEarnedRewardThroughTheAdFacadeOpensTheLevelAndAStandInInterstitialDoesNot) {
  SavedProgress::SetString("modeSelected", "stunts");
  LevelSkip& skip = Load();
  ASSERT_TRUE(t.ConfigureAds("{}"));
  t.Create("Ads")->AddComponent<AdsManager>();
  // Lets the ads load first; the test above shows that a request made before any ad is ready gets
  // no answer.
  t.Advance(6);
  skip.RewardLoadtwoADS();
  EXPECT_FALSE(Clickable(2)) << "no answer inside the request";
  t.Advance(6);  // the rewarded ad pays after 4 s, closes at 5 s, the unlock 0.3 s later
  EXPECT_TRUE(Clickable(2));
  EXPECT_EQ(SavedProgress::GetInt("stunts_LevelNo"), 1);

  ASSERT_TRUE(t.ConfigureAds(R"({"max":{"formats":{"rewarded":{"script":["nofill","repeat-last"]}}},
                                 "admob":{"formats":{"rewarded":{"script":["nofill","repeat-last"]}}}})"));
  // Both flags are cleared so that nothing loaded under the earlier settings can be used. Only the
  // interstitial is loaded again, which leaves it as the one ad able to stand in.
  AdsManager::Instance->isRewardedReady = false;
  AdsManager::Instance->isInterstitialReady = false;
  AdsManager::Instance->LoadMaxInterstitial();
  t.Advance(1);
  skip.RewardLoadthreeADS();
  t.Advance(6);
  EXPECT_FALSE(Clickable(3));
  // The log has not been cleared since the start, so a count of 1 also shows that the paid unlock
  // above did not report a failure, and that the failed request is answered once.
  EXPECT_EQ(t.log().Count("LevelSkip: no ad available; nothing unlocked"), 1);
}

}  // namespace
