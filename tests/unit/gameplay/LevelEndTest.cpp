// The end of a level: completion with its progress write and analytics, the complete panel's
// counters and their buttons, the fail panel and its once-only ad, and the HUD coin count.
#include "LevelRig.hpp"

#include "ads/AdsManager.hpp"
#include "ads/InternetCheck.hpp"
#include "core/SavedProgress.hpp"
#include "platform/engine/ui/Text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using rr::test::CountEvents;
using rr::test::LevelRig;
using rr::test::TestWorld;

class LevelEndTest : public ::testing::Test {
 protected:
  TestWorld t;
  LevelRig rig{t};
};

TEST(LevelProgressTest, OnlyTheNextLevelInOrderRaisesTheProgress) {
  struct Case {
    int level;
    int progressAfter;
  };
  for (Case c : {Case{4, 4}, Case{2, 3}, Case{6, 3}}) {
    SCOPED_TRACE(c.level);
    TestWorld t;
    LevelRig rig{t};
    SavedProgress::SetInt("stunts_LevelNo", 3);
    rig.lm->currentLevelIndex = c.level;
    rig.Start();
    rig.lm->ShowLevelCompletePanel();
    EXPECT_EQ(SavedProgress::GetInt("stunts_LevelNo"), c.progressAfter);
    ASSERT_EQ(CountEvents(t, "Complete Level3"), 1);  // the value before the change
    for (const auto& e : t.AnalyticsEvents()) {
      if (e.name == "Complete Level3") {
        EXPECT_EQ(e.Text("status"), "complete");
      }
    }
  }
}

TEST_F(LevelEndTest, CompletionShowsThePanelAfterFiveSecondsAndTheButtonsAfterTheCounters) {
  rig.lm->maxTime = 60;
  rig.Start();
  rig.lm->StartLevel();
  rig.lm->ShowLevelCompletePanel();
  EXPECT_FALSE(rig.hud->ActiveSelf());
  EXPECT_FALSE(rig.lm->can_startLevelTimer);
  EXPECT_TRUE(t.log().Contains("complete"));

  t.Advance(2.1);
  EXPECT_EQ(rig.coinTxt->text, "500");
  t.Advance(2.8);  // 4.9 s
  EXPECT_FALSE(rig.completePanel->ActiveSelf());
  t.Advance(0.2);
  EXPECT_TRUE(rig.completePanel->ActiveSelf());
  const int r = std::stoi(rig.timeTxt->text);
  EXPECT_GE(r, 300);
  EXPECT_LE(r, 600);
  t.Advance(1.8);  // 6.9 s: the total still counting
  EXPECT_FALSE(rig.buttons->ActiveSelf());
  t.Advance(0.2);
  EXPECT_EQ(rig.totalTxt->text, rr::Text::WithThousands(r + 500));
  EXPECT_TRUE(rig.buttons->ActiveSelf());
}

TEST_F(LevelEndTest, ASecondCompletionRestartsTheSequence) {
  rig.Start();
  rig.lm->ShowLevelCompletePanel();
  t.Advance(3);
  rig.lm->ShowLevelCompletePanel();
  t.Advance(4);  // 7 s after the first, 4 s after the second
  EXPECT_FALSE(rig.completePanel->ActiveSelf());
  t.Advance(1.1);
  EXPECT_TRUE(rig.completePanel->ActiveSelf());
}

TEST_F(LevelEndTest, FailurePanelShowsTheNumbersAndASecondFailureAsksForNoSecondAd) {
  t.Create("Ads")->AddComponent<AdsManager>();
  t.Create("Net")->AddComponent<InternetCheck>()->isNetAvailable = true;
  rig.lm->reward = 1500;
  rig.lm->bonus = 250;
  rig.Start();
  rig.lm->StartLevel();

  rig.lm->ShowLevelFailPanel();
  EXPECT_TRUE(rig.failPanel->ActiveSelf());
  EXPECT_FALSE(rig.hud->ActiveSelf());
  EXPECT_EQ(rig.lm->levelFailRewardText->text, "1500");
  EXPECT_EQ(rig.lm->levelFailBonusRewardText->text, "250");
  EXPECT_EQ(rig.lm->levelFailTotalRewardText->text, "1750");
  EXPECT_FALSE(rig.lm->firstTimefale);  // also when no ad was shown (no network)

  rig.lm->ShowLevelFailPanel();
  EXPECT_FALSE(rig.lm->firstTimefale);
  EXPECT_TRUE(rig.failPanel->ActiveSelf());
  EXPECT_EQ(CountEvents(t, "Failed Level0"), 2);
  EXPECT_EQ(SavedProgress::GetInt("totalCash"), 0);  // nothing is paid on failure
}

TEST_F(LevelEndTest, TwoCoinPickupsHalfASecondApartCountOnceBySecondAmount) {
  rig.Start();
  rig.lm->AddCoin(5);
  t.Advance(0.5);
  rig.lm->AddCoin(3);
  t.Advance(0.9);  // 1.4 s: the first count would be under way by now
  EXPECT_EQ(rig.lm->coin, 0);
  EXPECT_EQ(rig.lm->coinText->text, "0");
  t.Advance(0.1);  // the second wait is over
  EXPECT_GT(rig.lm->coin, 0);
  t.Advance(1);
  EXPECT_EQ(rig.lm->coin, 3);
  EXPECT_EQ(rig.lm->coinText->text, "3");
}

}  // namespace
