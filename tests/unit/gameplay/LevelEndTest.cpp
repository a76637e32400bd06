// The end of a level: completion with its progress write and analytics, the complete panel's
// counters and their buttons, the fail panel and its once-only ad, and the HUD coin count.
#include "LevelRig.hpp"

#include "ads/AdsManager.hpp"
#include "ads/InternetCheck.hpp"
#include "audio/AudioManager.hpp"
#include "core/SavedProgress.hpp"
#include "platform/engine/presentation/ParticleSystem.hpp"
#include "platform/engine/ui/Text.hpp"
#include "platform/engine/ui/UiParticleEmitter.hpp"
#include "platform/physics/RigidBody.hpp"
#include "platform/vehicle/VehicleController.hpp"
#include "vehicle/VehiclePlayer.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using rr::test::CountEvents;
using rr::test::LevelRig;
using rr::test::TestWorld;

class LevelEndTest : public ::testing::Test {
 protected:
  TestWorld t;
  // The rig keeps a reference to the world and creates its objects there, so the world has to be
  // declared before it.
  LevelRig rig{t};
};

// The saved progress is 3 in each case. Level 4 is 3 + 1 and raises it to 4; level 2 was passed
// before and level 6 skips ahead, so both leave it at 3.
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
    // The loop below checks nothing when no event matches, so the count is asserted first.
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

  // The coin counter reaches its 500 while the panel is still hidden; it does not wait for the
  // panel.
  t.Advance(2.1);
  EXPECT_EQ(rig.coinTxt->text, "500");
  t.Advance(2.8);  // 4.9 s
  EXPECT_FALSE(rig.completePanel->ActiveSelf());
  t.Advance(0.2);
  EXPECT_TRUE(rig.completePanel->ActiveSelf());
  // The time reward varies from run to run, so it is read from its label and the total is worked
  // out from it. It lies between 300 and 600, which makes the total 800 to 1100; that can pass a
  // thousand, hence WithThousands below.
  const int r = std::stoi(rig.timeTxt->text);
  EXPECT_GE(r, 300);
  EXPECT_LE(r, 600);
  t.Advance(1.8);  // 6.9 s: the total still counting
  EXPECT_FALSE(rig.buttons->ActiveSelf());
  t.Advance(0.2);
  EXPECT_EQ(rig.totalTxt->text, rr::Text::WithThousands(r + 500));
  EXPECT_TRUE(rig.buttons->ActiveSelf());
}

// The first completion would show the panel at 5 s. The second, at 3 s, starts the wait again, so
// the panel is due at 3 + 5 = 8 s: still hidden at 7 s, shown at 8.1 s.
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

TEST(LevelFailTest, FailurePanelShowsTheNumbersAndASecondFailureAsksForNoSecondAd) {
  struct Case {
    bool network;
    int interstitials;
  };
  for (Case c : {Case{true, 1}, Case{false, 0}}) {
    SCOPED_TRACE(c.network);
    TestWorld t;
    LevelRig rig{t};
    AdsManager* ads = t.Create("Ads")->AddComponent<AdsManager>();
    t.Create("Net")->AddComponent<InternetCheck>()->isNetAvailable = c.network;
    rig.lm->reward = 1500;
    rig.lm->bonus = 250;
    rig.Start();
    rig.lm->StartLevel();
    // Requests made before the failure are not the failure's, so only the growth from here on is
    // compared.
    const size_t before = ads->Requests().size();

    rig.lm->ShowLevelFailPanel();
    EXPECT_TRUE(rig.failPanel->ActiveSelf());
    EXPECT_FALSE(rig.hud->ActiveSelf());
    // The fail panel writes plain digits, without the thousands format of the complete panel's
    // total: 1500 + 250 shows as "1750".
    EXPECT_EQ(rig.lm->levelFailRewardText->text, "1500");
    EXPECT_EQ(rig.lm->levelFailBonusRewardText->text, "250");
    EXPECT_EQ(rig.lm->levelFailTotalRewardText->text, "1750");
    EXPECT_FALSE(rig.lm->firstTimefale);  // also when no ad was shown (no network)
    EXPECT_EQ(ads->Requested("interstitial"), c.interstitials);

    rig.lm->ShowLevelFailPanel();
    EXPECT_FALSE(rig.lm->firstTimefale);
    EXPECT_TRUE(rig.failPanel->ActiveSelf());
    EXPECT_EQ(ads->Requested("interstitial"), c.interstitials) << "no second interstitial";
    // The growth covers both failures together: one request with a network, none without.
    EXPECT_EQ(ads->Requests().size() - before, static_cast<size_t>(c.interstitials)) << "and no other ad";
    EXPECT_EQ(SavedProgress::GetInt("totalCash"), 0);  // nothing is paid on failure
  }
}

// A level being played with the audio facade (gameplay music and a crowd running), a truck
// with its game component, controller, orbit camera and confetti, a follow camera and the
// screen confetti.
class LevelSequenceTest : public ::testing::Test {
 protected:
  // The audio facade loads a scene and so replaces what is there; the rig can only be built after
  // it, which is why it is held by pointer. The manager's fields for the scene start are set
  // before Start(), the truck's before StartLevel().
  LevelSequenceTest() {
    rr::test::AddAudioFacade(t);
    rig = std::make_unique<LevelRig>(t);
    rig->lm->screenConfettiForGamplePanel = screenConfetti =
        t.Create("ScreenConfetti")->AddComponent<rr::UiParticleEmitter>();
    followCam = t.Create("FollowCam");
    // Switched off here so that the tests can tell that playing the level switched it on.
    followCam->SetActive(false);
    rig->lm->vehicleCameraObj = followCam;
    rig->Start();

    rr::SceneObject* truck = t.Create("Truck");
    body = truck->AddComponent<rr::RigidBody>();
    controller = truck->AddComponent<rr::VehicleController>();
    player = truck->AddComponent<VehiclePlayer>();
    orbit = t.Create("Orbit", truck);
    orbit->SetActive(false);
    player->cameraOrbit = orbit;
    confetti = t.Create("Confetti", truck)->AddComponent<rr::ParticleSystem>();
    confetti->Owner().SetActive(false);
    // The empty first entry checks that completion passes over it and still reaches the confetti
    // behind it.
    player->confettiParticles = {nullptr, confetti};
    rig->lm->currentPlayer = truck;
    rig->lm->vehiclePlayer = player;
    rig->lm->truckController = controller;
    rig->lm->rbTruck = body;
    rig->lm->StartLevel();
    t.Step(1);
  }
  // Each sound effect has its own source, an object named after its key, so the records of one
  // effect can be read apart from the others.
  std::vector<std::string> Sfx(const std::string& key) {
    return rr::test::SoundEventsOf(t, "AudioSourcesParent/" + key);
  }
  // The last record of a source, "" when it has none.
  std::string Last(const std::string& source) {
    auto events = rr::test::SoundEventsOf(t, source);
    return events.empty() ? "" : events.back();
  }

  TestWorld t;
  std::unique_ptr<LevelRig> rig;
  rr::UiParticleEmitter* screenConfetti = nullptr;
  rr::SceneObject* followCam = nullptr;
  rr::RigidBody* body = nullptr;
  rr::VehicleController* controller = nullptr;
  VehiclePlayer* player = nullptr;
  rr::SceneObject* orbit = nullptr;
  rr::ParticleSystem* confetti = nullptr;
};

TEST_F(LevelSequenceTest, CompletionCheersStopsTheTruckAndTheMusicThenWinsAfterFiveSeconds) {
  ASSERT_TRUE(followCam->ActiveSelf());
  // rfind with position 0 matches only at the start of the text, so this asks whether the last
  // record begins with "play ".
  ASSERT_EQ(Last("Audio/Crowd").rfind("play ", 0), 0u);
  // The test does not fix which track plays. It keeps the record and swaps the first four letters
  // later: "play x" becomes "stop x", since substr(4) keeps the space and the clip name.
  const std::string music = Last("Audio/Music");
  ASSERT_EQ(music.rfind("play ", 0), 0u) << "the gameplay music plays";

  rig->lm->ShowLevelCompletePanel();
  EXPECT_TRUE(screenConfetti->IsPlaying());
  EXPECT_FALSE(followCam->ActiveSelf());
  EXPECT_TRUE(orbit->ActiveSelf());
  EXPECT_FALSE(controller->engineRunning);
  EXPECT_EQ(body->linearDamping, 100.0f);
  EXPECT_TRUE(confetti->Owner().ActiveSelf());
  // The cheering effect and the running crowd use the same clip name and differ only by source:
  // here the effect starts, while the crowd's own source stops.
  EXPECT_EQ(Sfx("crowd cheering"), std::vector<std::string>{"play crowd cheering"});
  EXPECT_EQ(Last("Audio/Music"), "stop" + music.substr(4));
  EXPECT_EQ(Last("Audio/Crowd"), "stop crowd cheering");
  EXPECT_TRUE(Sfx("level win").empty());

  // Just before the five seconds are over nothing has moved on; 0.2 s later the cheering has
  // stopped, the win sound has played and the panel is up.
  t.Advance(4.9);
  EXPECT_TRUE(Sfx("level win").empty());
  EXPECT_FALSE(rig->completePanel->ActiveSelf());
  t.Advance(0.2);
  EXPECT_EQ(Sfx("crowd cheering"), (std::vector<std::string>{"play crowd cheering", "stop crowd cheering"}));
  EXPECT_EQ(Sfx("level win"), std::vector<std::string>{"play level win"});
  EXPECT_TRUE(rig->completePanel->ActiveSelf());
}

TEST_F(LevelSequenceTest, FailurePlaysItsSoundAndStopsTheMusicTheCrowdAndTheAlerts) {
  const std::string music = Last("Audio/Music");
  ASSERT_EQ(music.rfind("play ", 0), 0u);
  // Started by hand so that the failure has an alert to stop.
  AudioManager::instance->PlaySFX("alert");
  rig->lm->ShowLevelFailPanel();
  EXPECT_TRUE(rig->failPanel->ActiveSelf());
  EXPECT_EQ(Sfx("level fail"), std::vector<std::string>{"play level fail"});
  EXPECT_EQ(Sfx("alert"), (std::vector<std::string>{"play alert", "stop alert"}));
  EXPECT_EQ(Last("Audio/Music"), "stop" + music.substr(4));
  EXPECT_EQ(Last("Audio/Crowd"), "stop crowd cheering");
}

// Each pickup starts a one-second wait anew and replaces the amount. The pickup of 5 would count
// from 1.0 s, but the one of 3 at 0.5 s moves that to 1.5 s, and the result is 3, neither 5 nor 8.
TEST_F(LevelEndTest, TwoCoinPickupsHalfASecondApartCountOnceBySecondAmount) {
  rig.Start();
  rig.lm->AddCoin(5);
  t.Advance(0.5);
  rig.lm->AddCoin(3);
  t.Advance(0.9);  // 1.4 s: the first count would be under way by now
  EXPECT_EQ(rig.lm->coin, 0);
  EXPECT_EQ(rig.lm->coinText->text, "0");
  t.Advance(0.1);  // the second wait is over
  // The count has only begun here, so any value above 0 will do; a second later it has reached 3.
  EXPECT_GT(rig.lm->coin, 0);
  t.Advance(1);
  EXPECT_EQ(rig.lm->coin, 3);
  EXPECT_EQ(rig.lm->coinText->text, "3");
}

}  // namespace
