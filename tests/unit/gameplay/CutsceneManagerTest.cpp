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

  cm->SetTimeScale(0);  // a timeline signal may pause the game: the skip waits with it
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

TEST_F(CutsceneManagerTest, EnabledTwiceHandlesEachNotificationTwice) {
  Load(true);
  cm->SetEnabled(false);
  cm->SetEnabled(true);
  cm->PlayCutscene();
  EXPECT_EQ(t.log().Count("Cutscene started. Duration: 10 seconds"), 2);
  EXPECT_EQ(journal, (std::vector<std::string>{"start code", "start scene", "start code", "start scene"}));
  journal.clear();
  cm->StopCutscene();
  EXPECT_EQ(journal, (std::vector<std::string>{"end code", "end scene", "end code", "end scene"}));
}

}  // namespace
