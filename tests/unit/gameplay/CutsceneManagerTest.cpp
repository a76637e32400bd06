// The cutscene hand-over: HUD and skip button around the timeline, the skip's 3 s end on
// scaled time, the end without any timeline, handlers added per enable.
#include "gameplay/CutsceneManager.hpp"
#include "gameplay/LevelManager.hpp"
#include "menus/GlobalValues.hpp"
#include "platform/engine/time/Clock.hpp"
#include "platform/engine/ui/Button.hpp"
#include "support/TestWorld.hpp"

#include <gtest/gtest.h>

namespace {

using rr::test::TestWorld;

class CutsceneManagerTest : public ::testing::Test {
 protected:
  // The cutscene plays a 10 s timeline, or has no timeline player at all.
  void Load(bool withTimeline) {
    t.WriteAsset("data/intro.json", R"({ "type": "TimelineAsset", "fields": { "duration": 10 } })");
    std::string director = withTimeline ? R"("playableDirector": { "ref": "cs" })" : R"("playableDirector": null)";
    std::vector<std::string> errors;
    ASSERT_TRUE(t.LoadScene(R"({ "objects": [
        { "name": "Level", "components": [ { "type": "LevelManager", "fields": {
            "gameplayPanel": { "ref": "hud" }, "SkipCutscene": { "ref": "skip" },
            "loadingPaneldemo": { "ref": "overlay" }, "vehicleCameraObj": { "ref": "cam" } } } ] },
        { "id": "hud", "name": "HUD" },
        { "id": "skip", "name": "Skip", "active": false, "components": [ { "type": "Image" }, { "type": "Button" } ] },
        { "id": "overlay", "name": "Overlay", "active": false },
        { "id": "cam", "name": "Cam", "active": false },
        { "id": "cs", "name": "Timeline", "active": false, "components": [ { "type": "TimelinePlayer",
            "fields": { "timeline": { "asset": "data/intro.json" } } } ] },
        { "name": "Cutscene", "components": [ { "type": "CutsceneManager", "fields": { )" +
                                director + R"( } } ] } ] })",
                            &errors))
        << (errors.empty() ? "" : errors[0]);
    cm = t.Find("Cutscene")->GetComponent<CutsceneManager>();
    cm->SubscribeToStart([this] { journal.push_back("start code"); });
    cm->SubscribeToEnd([this] { journal.push_back("end code"); });
    cm->OnStartCutsceneEvent.AddListener([this] { journal.push_back("start scene"); });
    cm->OnEndCutsceneEvent.AddListener([this] { journal.push_back("end scene"); });
    t.Step(1);
  }
  bool Active(const char* path) { return t.Find(path)->ActiveSelf(); }
  void Skip() { t.Find("Skip")->GetComponent<rr::Button>()->Click(); }

  TestWorld t{rr::test::TestWorldOptions{.realAssets = false}};
  CutsceneManager* cm = nullptr;
  std::vector<std::string> journal;
};

TEST_F(CutsceneManagerTest, PlayedToItsEndHidesTheHudMeanwhileThenHandsBackAndAsksForTheAd) {
  Load(true);
  GlobalValues::HideBanner = true;
  cm->PlayCutscene();
  EXPECT_TRUE(cm->isPlaying);
  EXPECT_TRUE(Active("Timeline"));
  EXPECT_FALSE(Active("HUD"));
  EXPECT_TRUE(Active("Skip"));
  EXPECT_EQ(journal, (std::vector<std::string>{"start code", "start scene"}));
  EXPECT_EQ(t.log().Count("Cutscene started. Duration: 10 seconds"), 1);

  t.Advance(9.9);
  EXPECT_TRUE(cm->isPlaying);
  EXPECT_FALSE(Active("HUD"));
  t.Advance(0.2);
  EXPECT_FALSE(cm->isPlaying);
  EXPECT_TRUE(Active("HUD"));
  EXPECT_TRUE(Active("Cam"));
  EXPECT_FALSE(Active("Skip"));
  EXPECT_FALSE(Active("Timeline"));
  EXPECT_FALSE(Active("Overlay"));
  EXPECT_EQ(journal, (std::vector<std::string>{"start code", "start scene", "end code", "end scene"}));
  EXPECT_FALSE(GlobalValues::HideBanner);
  EXPECT_TRUE(cm->IsScheduled("Adfail"));
}

TEST_F(CutsceneManagerTest, SkipEndsThreeSecondsOfScaledTimeLaterOnceWithoutTheAdEnd) {
  Load(true);
  GlobalValues::HideBanner = true;
  cm->PlayCutscene();
  journal.clear();
  Skip();
  EXPECT_TRUE(cm->forAds);
  EXPECT_TRUE(Active("Overlay"));

  cm->SetTimeScale(0);  // a pause after the press: the skip waits on scaled time
  t.Advance(5);
  EXPECT_FALSE(Active("HUD"));
  EXPECT_TRUE(journal.empty());
  cm->SetTimeScale(1);
  t.Advance(2.9);
  EXPECT_FALSE(Active("HUD"));
  EXPECT_TRUE(journal.empty());
  t.Advance(0.2);
  EXPECT_TRUE(Active("HUD"));
  EXPECT_TRUE(Active("Cam"));
  EXPECT_FALSE(Active("Skip"));
  EXPECT_FALSE(Active("Timeline"));
  EXPECT_FALSE(Active("Overlay"));
  EXPECT_FALSE(cm->isPlaying);
  // Switching the timeline off stops it; that stop does not run the end a second time.
  EXPECT_EQ(journal, (std::vector<std::string>{"end code", "end scene"}));
  EXPECT_TRUE(GlobalValues::HideBanner);
  EXPECT_FALSE(cm->IsScheduled("Adfail"));
}

TEST_F(CutsceneManagerTest, ATimelineEndingOnItsOwnDuringTheSkipsWaitEndsTheCutsceneOnce) {
  Load(true);
  cm->PlayCutscene();
  t.Advance(8.5);
  journal.clear();
  Skip();          // the skip's end is due 3 s later, at 11.5 s
  t.Advance(1.6);  // the 10 s timeline has reached its own end
  EXPECT_FALSE(cm->isPlaying);
  EXPECT_FALSE(Active("HUD"));
  EXPECT_TRUE(Active("Overlay"));
  EXPECT_TRUE(journal.empty());
  t.Advance(1.5);
  EXPECT_TRUE(Active("HUD"));
  EXPECT_TRUE(Active("Cam"));
  EXPECT_FALSE(Active("Timeline"));
  EXPECT_FALSE(Active("Overlay"));
  EXPECT_EQ(journal, (std::vector<std::string>{"end code", "end scene"}));
  t.Advance(5);
  EXPECT_EQ(journal, (std::vector<std::string>{"end code", "end scene"}));
}

TEST_F(CutsceneManagerTest, LevelWithoutCutsceneEndsDirectlyWithoutATimeline) {
  Load(false);
  t.Find("HUD")->SetActive(false);
  t.Find("Overlay")->SetActive(true);
  GlobalValues::HideBanner = true;

  cm->PlayCutscene();  // nothing to play: logged, the HUD stays as it is
  EXPECT_EQ(t.log().CountPrefix("Cutscene: the cutscene has no timeline player assigned"), 1);
  EXPECT_FALSE(Active("HUD"));
  EXPECT_TRUE(journal.empty());

  cm->OnCutsceneEnd();
  EXPECT_TRUE(Active("HUD"));
  EXPECT_TRUE(Active("Cam"));
  EXPECT_FALSE(Active("Overlay"));
  EXPECT_EQ(journal, (std::vector<std::string>{"end code", "end scene"}));
  EXPECT_FALSE(GlobalValues::HideBanner);
  EXPECT_TRUE(cm->IsScheduled("Adfail"));
}

// The handlers are added per enable, so the start runs twice; the end runs once per play.
TEST_F(CutsceneManagerTest, EnabledTwiceHandlesTheStartTwiceAndTheEndOnce) {
  Load(true);
  cm->SetEnabled(false);
  cm->SetEnabled(true);
  cm->PlayCutscene();
  EXPECT_EQ(t.log().Count("Cutscene started. Duration: 10 seconds"), 2);
  EXPECT_EQ(journal, (std::vector<std::string>{"start code", "start scene", "start code", "start scene"}));
  journal.clear();
  cm->StopCutscene();
  EXPECT_EQ(journal, (std::vector<std::string>{"end code", "end scene"}));
}

// However the skip meets the timeline's own end or stop, or a second press, the end comes once.
TEST_F(CutsceneManagerTest, EverySkipEndsTheCutsceneOnce) {
  struct Case {
    const char* name;
    double skipAt;
    bool stopNotice;  // the timeline's stop notification after the skip
    bool secondPress;
  };
  const Case cases[] = {
      {"skip 0.1 s before the end", 9.9, false, false},
      {"skip then the stop notification", 4, true, false},
      {"double skip", 4, false, true},
      {"double skip 0.1 s before the end", 9.9, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    journal.clear();
    Load(true);
    cm->PlayCutscene();
    t.Advance(c.skipAt);
    journal.clear();
    Skip();
    EXPECT_FALSE(cm->isPlaying);  // the skip stops the timeline
    EXPECT_FALSE(t.Find("Timeline")->GetComponent<rr::TimelinePlayer>()->IsPlaying());
    EXPECT_FALSE(t.Find("Skip")->GetComponent<rr::Button>()->interactable);
    if (c.stopNotice) {
      auto* player = t.Find("Timeline")->GetComponent<rr::TimelinePlayer>();
      player->stopped.Raise(*player);
    }
    if (c.secondPress) cm->CutsceneSkipwithAds();  // reached even past the button's state
    t.Advance(1);
    if (c.secondPress) cm->CutsceneSkipwithAds();
    EXPECT_TRUE(journal.empty());
    t.Advance(2.1);
    EXPECT_TRUE(Active("HUD"));
    EXPECT_FALSE(Active("Skip"));
    EXPECT_EQ(journal, (std::vector<std::string>{"end code", "end scene"}));
    if (c.secondPress) cm->CutsceneSkipwithAds();  // a press after the end
    t.Advance(10);
    EXPECT_EQ(journal, (std::vector<std::string>{"end code", "end scene"}));
  }
}

// A signal may have slowed or frozen the game: the skip sets the time scale back to 1 and ends.
TEST_F(CutsceneManagerTest, ASkipInSlowMotionOrAFreezeEnds) {
  for (float scale : {0.25f, 0.0f}) {
    SCOPED_TRACE(scale);
    journal.clear();
    Load(true);
    cm->PlayCutscene();
    t.Advance(2);
    cm->SetTimeScale(scale);
    journal.clear();
    Skip();
    EXPECT_EQ(rr::Clock::Scale(), 1.0f);
    t.Advance(3.1);
    EXPECT_TRUE(Active("HUD"));
    EXPECT_EQ(journal, (std::vector<std::string>{"end code", "end scene"}));
  }
}

// A retry loads the scene again: its cutscene plays anew, and nothing of the first scene's
// manager (its timeline handlers, its skip listener) runs with it.
TEST_F(CutsceneManagerTest, ARetryReplaysTheCutsceneWithNoExtraHandlers) {
  for (bool skip : {false, true}) {
    SCOPED_TRACE(skip ? "skipped" : "played out");
    Load(true);
    cm->PlayCutscene();
    t.Advance(10.1);
    Load(true);  // the retry
    journal.clear();
    cm->PlayCutscene();
    EXPECT_EQ(journal, (std::vector<std::string>{"start code", "start scene"}));
    EXPECT_EQ(t.log().Count("Cutscene started. Duration: 10 seconds"), 2);
    if (skip) Skip();
    t.Advance(skip ? 3.1 : 10.1);
    EXPECT_TRUE(Active("HUD"));
    EXPECT_EQ(journal, (std::vector<std::string>{"start code", "start scene", "end code", "end scene"}));
    t.log().Clear();
  }
}

// Played again after its end, the cutscene starts and ends once more, its skip usable again.
TEST_F(CutsceneManagerTest, APlayAfterTheEndPlaysAndEndsOnceMore) {
  Load(true);
  cm->PlayCutscene();
  Skip();
  t.Advance(3.1);
  journal.clear();
  cm->PlayCutscene();
  EXPECT_TRUE(cm->isPlaying);
  EXPECT_TRUE(t.Find("Skip")->GetComponent<rr::Button>()->interactable);
  EXPECT_EQ(journal, (std::vector<std::string>{"start code", "start scene"}));
  t.Advance(10.1);
  EXPECT_EQ(journal, (std::vector<std::string>{"start code", "start scene", "end code", "end scene"}));
}

}  // namespace
