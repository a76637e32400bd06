// The level clock: no clock without a level time, the "time attack" countdown with its three
// alerts and one time-out, and the rising clock of the other challenges.
#include "LevelRig.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using rr::test::CountEvents;
using rr::test::LevelRig;
using rr::test::TestWorld;

// Compares all four channels, alpha included, with a small tolerance, because the colours are
// fractions such as 0.92156863 that may differ in their last digits.
bool SameColour(rr::Color a, rr::Color b) {
  return std::abs(a.r - b.r) < 1e-6f && std::abs(a.g - b.g) < 1e-6f && std::abs(a.b - b.b) < 1e-6f &&
         std::abs(a.a - b.a) < 1e-6f;
}

// Runs the clock on a LevelRig instead of the full scene. Tests pick the challenge and the level
// time with StartWith, then step frame by frame to the moment an alert flag turns on, so they can
// check the labels and colours of that very frame.
class LevelClockTest : public ::testing::Test {
 protected:
  // Both values are set before the rig starts and the level begins, so the clock is set up with
  // them.
  void StartWith(const std::string& challenge, float maxTime) {
    rig.lm->currentChallenge = challenge;
    rig.lm->maxTime = maxTime;
    rig.Start();
    rig.lm->StartLevel();
  }
  // Steps until the predicate holds (at most `limit` frames); false if it never did.
  template <class F>
  bool StepUntil(F done, int limit = 5000) {
    // The predicate is asked before each step, so one that already holds costs no frame, and once
    // more after the last step. 5000 frames are 100 s of play.
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      t.Step(1);
    }
    return done();
  }

  // The rig is built on the world, so the world has to be declared first; it is then also
  // destroyed last.
  TestWorld t;
  LevelRig rig{t};
};

// Leaves maxTime as the rig has it and takes a new world for each challenge. Even "time attack"
// must neither count nor fail in a minute of play.
TEST(LevelClockNoTimeTest, NoClockWithoutALevelTime) {
  for (const char* challenge : {"time attack", ""}) {
    SCOPED_TRACE(challenge);
    TestWorld w;
    LevelRig r{w};
    r.lm->currentChallenge = challenge;
    r.Start();
    r.lm->StartLevel();
    w.Advance(60);
    EXPECT_FALSE(r.lm->can_startLevelTimer);
    EXPECT_FALSE(r.timerObj->ActiveSelf());
    EXPECT_EQ(r.timerText->text, "--:--");  // as authored
    EXPECT_FALSE(r.failPanel->ActiveSelf());
    EXPECT_EQ(CountEvents(w, "Failed Level0"), 0);
  }
}

TEST(LevelClockSoundTest, TheCountdownSoundsTheTwentyAndTenSecondAlertsAndStopsAtTheTimeOut) {
  TestWorld t;
  rr::test::AddAudioFacade(t);
  LevelRig rig{t};
  rig.lm->currentChallenge = "time attack";
  rig.lm->maxTime = 25;
  rig.Start();
  rig.lm->StartLevel();
  auto sfx = [&](const char* key) { return rr::test::SoundEventsOf(t, std::string("AudioSourcesParent/") + key); };
  // Stops on the first frame whose timer is below the mark. At 0.02 s a frame, a mark of 20.05
  // stops between 20.03 and 20.05, still short of the alert at 20.
  auto stepWhileAbove = [&](float mark) {
    for (int i = 0; i < 5000 && rig.lm->timer >= mark; ++i) t.Step(1);
  };
  stepWhileAbove(20.05f);  // a frame or two before the mark
  EXPECT_TRUE(sfx("alert").empty()) << "the 30-second alert is silent";
  stepWhileAbove(20);
  EXPECT_EQ(sfx("alert"), std::vector<std::string>{"play alert"});
  stepWhileAbove(10.05f);
  EXPECT_TRUE(sfx("alert2").empty());
  stepWhileAbove(10);
  // Crossing ten seconds stops the first alert as the second starts, so the two never sound
  // together.
  EXPECT_EQ(sfx("alert"), (std::vector<std::string>{"play alert", "stop alert"}));
  EXPECT_EQ(sfx("alert2"), std::vector<std::string>{"play alert2"});
  stepWhileAbove(0.05f);
  EXPECT_TRUE(sfx("level fail").empty());
  stepWhileAbove(0);
  EXPECT_EQ(sfx("alert2"), (std::vector<std::string>{"play alert2", "stop alert2"}));
  EXPECT_EQ(sfx("level fail"), std::vector<std::string>{"play level fail"});
  EXPECT_EQ(rr::test::SoundEventsOf(t, "Audio/Crowd").back(), "stop crowd cheering");
  t.Advance(2);
  EXPECT_EQ(sfx("level fail"), std::vector<std::string>{"play level fail"}) << "one time-out";
}

TEST_F(LevelClockTest, TimeAttackAlertsAndOneTimeOut) {
  StartWith("time attack", 25);
  EXPECT_TRUE(rig.timerObj->ActiveSelf());

  // Started inside the 30-second band: its pop-up on the first frame.
  t.Step(1);
  EXPECT_TRUE(rig.lm->alertUnder30Played);
  EXPECT_TRUE(rig.popup->Owner().ActiveSelf());
  EXPECT_EQ(rig.popupText->text, "Hurry up! Remaining time: 30 Sec");
  // Seconds are cut, not rounded: 25 - 0.02 = 24.98 reads "00:24".
  EXPECT_EQ(rig.timerText->text, "00:24");
  // The 30-second band has only its pop-up; the coloured alert image starts at 20.
  EXPECT_FALSE(rig.alert->ActiveSelf());

  ASSERT_TRUE(StepUntil([&] { return rig.lm->alertUnder20Played; }));
  EXPECT_LT(rig.lm->timer, 20.0f);
  EXPECT_GT(rig.lm->timer, 19.9f);  // the first frame below the mark
  EXPECT_EQ(rig.timerText->text, "00:19");
  const rr::Color yellow{1, 0.92156863f, 0.015686275f, 1};
  EXPECT_TRUE(SameColour(rig.alertImage->color, yellow));
  EXPECT_TRUE(SameColour(rig.timerText->color, yellow));
  EXPECT_TRUE(rig.alert->ActiveSelf());
  EXPECT_EQ(rig.popupText->text, "Remaining time: 20 Sec");
  EXPECT_FALSE(rig.lm->alertUnder10Played);

  ASSERT_TRUE(StepUntil([&] { return rig.lm->alertUnder10Played; }));
  EXPECT_GT(rig.lm->timer, 9.9f);
  EXPECT_EQ(rig.timerText->text, "00:09");
  const rr::Color red{1, 0, 0, 1};
  EXPECT_TRUE(SameColour(rig.alertImage->color, red));
  EXPECT_TRUE(SameColour(rig.timerText->color, red));
  EXPECT_EQ(rig.popupText->text, "Only 10 Sec are left");
  EXPECT_FALSE(rig.failPanel->ActiveSelf());

  ASSERT_TRUE(StepUntil([&] { return rig.lm->is_failed; }));
  EXPECT_LE(rig.lm->timer, 0.0f);
  EXPECT_EQ(rig.timerText->text, "00:00");  // never a negative time
  EXPECT_TRUE(rig.failPanel->ActiveSelf());
  EXPECT_FALSE(rig.hud->ActiveSelf());
  // The time-out switches the clock off. Were it left running below zero, the failure could be
  // reported again in the five seconds that follow.
  EXPECT_FALSE(rig.lm->can_startLevelTimer);

  t.Advance(5);
  EXPECT_EQ(CountEvents(t, "Failed Level0"), 1);  // one time-out
  EXPECT_EQ(rig.timerText->text, "00:00");
}

TEST_F(LevelClockTest, OtherChallengesCountUpWithoutAlerts) {
  // Here the level time is where the clock starts, not a limit. It reads 90.02 s after one frame,
  // 91.02 s a second later and 161.02 s after 70 more, which is "02:41".
  StartWith("", 90);
  t.Step(1);
  EXPECT_EQ(rig.timerText->text, "01:30");
  t.Advance(1);
  EXPECT_EQ(rig.timerText->text, "01:31");
  t.Advance(70);
  EXPECT_EQ(rig.timerText->text, "02:41");
  EXPECT_FALSE(rig.lm->alertUnder30Played || rig.lm->alertUnder20Played || rig.lm->alertUnder10Played);
  EXPECT_FALSE(rig.lm->is_failed);
  EXPECT_FALSE(rig.alert->ActiveSelf());
  EXPECT_TRUE(rig.lm->can_startLevelTimer);
}

}  // namespace
