// The best times: their keys, a best kept only when lower, a fresh level without one, the
// medal a time earns, and the level manager's run clock from the start of driving to the
// completion, saved and shown on the complete panel.
#include "LevelRig.hpp"

#include "core/BestTimes.hpp"
#include "core/SavedProgress.hpp"
#include "platform/engine/ui/Text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace {

using rr::test::LevelRig;
using rr::test::TestWorld;

TEST(BestTimesTest, KeysAreTheModeAndLevelWithTheChallengeApart) {
  EXPECT_EQ(BestTimes::Key("stunts", 1), "best_stunts_1");
  EXPECT_EQ(BestTimes::Key("stunts", 1, "normal"), "best_stunts_1");
  EXPECT_EQ(BestTimes::Key("stunts", 6, "time attack"), "best_stunts_6_time_attack");
}

TEST(BestTimesTest, AFreshLevelHasNoBestAndABestIsKeptOnlyWhenLower) {
  TestWorld t;
  const std::string key = BestTimes::Key("stunts", 2);
  EXPECT_EQ(BestTimes::Best(key), std::nullopt);
  EXPECT_FALSE(SavedProgress::HasKey(key));

  struct Case {
    float run;
    bool kept;
    float best;
  };
  const Case cases[] = {
      {30.0f, true, 30.0f},   // the first completion is the best
      {31.5f, false, 30.0f},  // slower: the best stays
      {30.0f, false, 30.0f},  // equal: not a new best
      {24.25f, true, 24.25f},
      {0.0f, false, 24.25f},  // not a time: never kept
      {-3.0f, false, 24.25f},
      {std::numeric_limits<float>::quiet_NaN(), false, 24.25f},
      {std::numeric_limits<float>::infinity(), false, 24.25f},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BestTimes::Record(key, c.run), c.kept) << c.run;
    EXPECT_EQ(BestTimes::Best(key), c.best) << c.run;
  }
  // Other levels and challenges keep their own.
  EXPECT_EQ(BestTimes::Best(BestTimes::Key("stunts", 3)), std::nullopt);
  EXPECT_EQ(BestTimes::Best(BestTimes::Key("stunts", 2, "time attack")), std::nullopt);
}

TEST(BestTimesTest, ABadSavedBestCountsAsNoneAndIsReplaced) {
  TestWorld t;
  for (float bad : {0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN()}) {
    SavedProgress::SetFloat("best_stunts_1", bad);
    EXPECT_EQ(BestTimes::Best("best_stunts_1"), std::nullopt) << bad;
    EXPECT_TRUE(BestTimes::Record("best_stunts_1", 40.0f)) << bad;
    EXPECT_EQ(BestTimes::Best("best_stunts_1"), 40.0f);
  }
}

TEST(BestTimesTest, MedalsByThreshold) {
  const BestTimes::MedalTimes times{.gold = 20, .silver = 30, .bronze = 45};
  struct Case {
    float seconds;
    BestTimes::Medal medal;
  };
  using enum BestTimes::Medal;
  const Case cases[] = {
      {12.0f, Gold},    {20.0f, Gold},
      {20.01f, Silver}, {30.0f, Silver},
      {30.5f, Bronze},  {45.0f, Bronze},
      {45.01f, None},   {0.0f, None},
      {-1.0f, None},    {std::numeric_limits<float>::quiet_NaN(), None},
  };
  for (const Case& c : cases) EXPECT_EQ(BestTimes::MedalFor(c.seconds, times), c.medal) << c.seconds;
  // A medal without a time is not given: a level with bronze only.
  EXPECT_EQ(BestTimes::MedalFor(10.0f, {.bronze = 60}), Bronze);
  EXPECT_EQ(BestTimes::MedalFor(10.0f, {}), None);
}

TEST(BestTimesTest, TimesShowMinutesSecondsAndHundredths) {
  EXPECT_EQ(BestTimes::Format(18.52f), "0:18.52");
  EXPECT_EQ(BestTimes::Format(65.3f), "1:05.30");
  EXPECT_EQ(BestTimes::Format(59.999f), "1:00.00");
  EXPECT_EQ(BestTimes::Format(0.0f), "0:00.00");
  EXPECT_EQ(BestTimes::Format(-2.0f), "0:00.00");
}

// The rig's complete panel with the time lines.
struct TimedRig {
  explicit TimedRig(TestWorld& t) : rig(t) {
    rig.lm->currentLevelIndex = 1;
    rig.lm->runTimeTxt = runTime = rig.Label("RunTime", rig.completePanel, "");
    rig.lm->bestTimeTxt = best = rig.Label("BestTime", rig.completePanel, "");
    newBest = t.Create("NewBest", rig.completePanel);
    newBest->SetActive(false);
    rig.lm->newBestMark = newBest;
    rig.Start();
  }
  LevelRig rig;
  rr::Text* runTime = nullptr;
  rr::Text* best = nullptr;
  rr::SceneObject* newBest = nullptr;
};

TEST(LevelRunTimeTest, TheRunIsTimedFromTheStartOfDrivingToTheCompletion) {
  TestWorld t;
  SavedProgress::SetFloat("best_stunts_1", 20.0f);
  TimedRig r{t};
  t.Advance(7);  // the flyover and the objectives are not timed
  EXPECT_EQ(r.rig.lm->RunTime(), 0.0f);
  r.rig.lm->StartLevel();
  t.Advance(12.5);
  r.rig.lm->OnLevelCompleted();
  const float run = r.rig.lm->RunTime();
  EXPECT_NEAR(run, 12.5f, 0.05f);
  t.Advance(6);  // the clock stopped at the completion
  EXPECT_EQ(r.rig.lm->RunTime(), run);
  EXPECT_EQ(SavedProgress::GetFloat("best_stunts_1"), run);
  EXPECT_EQ(r.runTime->text, BestTimes::Format(run));
  EXPECT_EQ(r.best->text, BestTimes::Format(run));
  EXPECT_TRUE(r.newBest->ActiveSelf());
  // A second completion call of the same run records nothing more.
  r.rig.lm->OnLevelCompleted();
  EXPECT_EQ(SavedProgress::GetFloat("best_stunts_1"), run);
}

TEST(LevelRunTimeTest, ASlowerRunKeepsTheBestAndAFailedOrUnstartedRunRecordsNothing) {
  {
    TestWorld t;
    SavedProgress::SetFloat("best_stunts_1", 3.0f);
    TimedRig r{t};
    r.rig.lm->StartLevel();
    t.Advance(5);
    r.rig.lm->OnLevelCompleted();
    EXPECT_EQ(SavedProgress::GetFloat("best_stunts_1"), 3.0f);
    EXPECT_EQ(r.best->text, "0:03.00");
    EXPECT_FALSE(r.newBest->ActiveSelf());
  }
  {
    TestWorld t;
    TimedRig r{t};
    r.rig.lm->StartLevel();
    t.Advance(5);
    r.rig.lm->ShowLevelFailPanel();
    EXPECT_FALSE(SavedProgress::HasKey("best_stunts_1"));
  }
  {
    TestWorld t;
    TimedRig r{t};
    r.rig.lm->OnLevelCompleted();  // never started: no time to keep
    EXPECT_FALSE(SavedProgress::HasKey("best_stunts_1"));
  }
}

// The HUD's run clock counts the drive outside time attack (whose countdown is the clock) and
// stops with the run.
TEST(LevelRunTimeTest, TheHudShowsTheRunClockOutsideTimeAttack) {
  for (const char* challenge : {"", "time attack"}) {
    TestWorld t;
    LevelRig rig(t);
    rig.lm->currentChallenge = challenge;
    rr::SceneObject* box = t.Create("RunClock", rig.hud);
    box->SetActive(false);
    rig.lm->runClock = box;
    rig.lm->runClockText = rig.Label("Time", box, "0:00.00");
    rig.Start();
    rig.lm->StartLevel();
    t.Advance(3.5);
    const bool shown = std::string(challenge).empty();
    EXPECT_EQ(box->ActiveSelf(), shown) << challenge;
    if (!shown) continue;
    EXPECT_EQ(rig.lm->runClockText->text, BestTimes::Format(rig.lm->RunTime()));
    EXPECT_EQ(rig.lm->runClockText->text, "0:03.50");
    rig.lm->ShowLevelFailPanel();
    t.Advance(2);
    EXPECT_EQ(rig.lm->runClockText->text, "0:03.50");
  }
}

}  // namespace
