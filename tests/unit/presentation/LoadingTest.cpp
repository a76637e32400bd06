// Loading screens: the capped fill and its phase texts, the 60 % sound flag, activation held
// until the bar is full; the simple screen's timed activation and its rounding.
#include "platform/engine/scene/SceneManager.hpp"
#include "platform/engine/time/Clock.hpp"
#include "platform/engine/ui/Image.hpp"
#include "presentation/LoadingManager.hpp"
#include "presentation/LoadingScreen.hpp"
#include "support/TestWorld.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using rr::test::TestWorld;

// Tests load a panel with LoadPanel, start a load through it and step the world in 0.02 s frames.
// `lm` and `bar` point into the panel's scene, so they must not be used once the next scene has
// replaced it.
class LoadingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // All five names share one file, so loads differ only by scene name, which is what picks the
    // phase texts and the sound.
    t.WriteAsset("build.json", R"({ "scenes": [ { "name": "start", "file": "scenes/next.json" },
        { "name": "main", "file": "scenes/next.json" }, { "name": "game", "file": "scenes/next.json" },
        { "name": "gameplay", "file": "scenes/next.json" }, { "name": "garage", "file": "scenes/next.json" } ] })");
    t.WriteAsset("scenes/next.json", R"({ "objects": [ { "name": "Next" } ] })");
    ASSERT_TRUE(t.world().Scenes().ReadBuild());
  }
  void LoadPanel(bool withAudio) {
    // The audio object is spliced in after the panel object, hence its leading comma.
    std::string audio = withAudio ? R"(, { "name": "Audio", "components": [ { "type": "AudioManager" } ] })" : "";
    std::vector<std::string> errors;
    ASSERT_TRUE(t.LoadScene(R"({ "objects": [
        { "name": "Panel", "components": [ { "type": "LoadingManager", "fields": {
            "loadingPercent": { "ref": "label" }, "loadingFill": { "ref": "bar" } } } ], "children": [
          { "id": "label", "name": "Label", "components": [ { "type": "Text" } ] },
          { "id": "bar", "name": "Bar", "components": [ { "type": "Image", "fields": { "fillMethod": "Horizontal", "fillAmount": 0 } } ] } ] } )" +
                                audio + "] }",
                            &errors))
        << (errors.empty() ? "" : errors[0]);
    t.Step(1);
    lm = LoadingManager::instance.Get();
    ASSERT_NE(lm, nullptr);
    bar = t.Find("Panel/Bar")->GetComponent<rr::Image>();
  }
  // Stops at the first frame whose fill is at or above the target, or at once if it already is.
  // The limit of 1000 frames (20 s) keeps a stuck bar from hanging the test; the checks that
  // follow then fail.
  void StepUntilFill(float fill) {
    for (int i = 0; i < 1000 && bar->fillAmount < fill; ++i) t.Step(1);
  }
  std::string Label() { return t.LabelText("Panel/Label"); }

  TestWorld t{rr::test::TestWorldOptions{.realAssets = false}};
  LoadingManager* lm = nullptr;
  rr::Image* bar = nullptr;
};

TEST(LoadingPhases, PhaseTextAndSoundByScene) {
  struct Case {
    const char* scene;
    float percent;
    const char* text;
  };
  // Percent runs from 0 to 100, unlike the bar's fill of 0 to 1. A phase includes its lower bound:
  // 29.9 is still the first text of "main" and 30 the second. Names are matched by case, so "Main"
  // gets the general text.
  for (const Case& c : {Case{"main", 0, "Setting Up For Use"}, Case{"main", 29.9f, "Setting Up For Use"},
                        Case{"main", 30, "Checking Daily Rewards"}, Case{"main", 59.9f, "Checking Daily Rewards"},
                        Case{"main", 60, "Managing Your Data"}, Case{"game", 29, "Loading Assets"},
                        Case{"game", 45, "Checking Vehicles & Putting Air in Tires"},
                        Case{"gameplay", 45, "Checking Vehicles & Putting Air in Tires"},
                        Case{"gameplay", 100, "Starting Engine"}, Case{"garage", 45, "Loading Assets"},
                        Case{"garage", 100, "Loading Assets"}, Case{"Main", 45, "Loading Assets"}})
    EXPECT_EQ(LoadingManager::PhaseText(c.scene, c.percent), c.text) << c.scene << " " << c.percent;
  EXPECT_EQ(LoadingManager::SoundAt60("main"), "sci-fi loading effect");
  EXPECT_EQ(LoadingManager::SoundAt60("game"), "truck engine starting");
  EXPECT_EQ(LoadingManager::SoundAt60("gameplay"), "truck engine starting");
  // An empty name means no sound, which is why "garage" never sets the flag in the sound test
  // below.
  EXPECT_EQ(LoadingManager::SoundAt60("garage"), "");
}

TEST_F(LoadingTest, LoadingMainRisesNoFasterThanAFifthPerSecondThroughItsPhases) {
  LoadPanel(false);
  const double start = rr::Clock::GameTime();
  lm->LoadScene("main");
  EXPECT_EQ(Label(), "Setting Up For Use - 0 %");
  // At the top speed a frame adds 0.004, so frame 75 lands on 0.3 give or take float rounding.
  // Aiming at 0.3005 stops one frame later, at 0.304, which is surely past the border and still
  // reads 30 %.
  StepUntilFill(0.2905f);
  EXPECT_EQ(Label(), "Setting Up For Use - 29 %");
  StepUntilFill(0.3005f);
  EXPECT_EQ(Label(), "Checking Daily Rewards - 30 %");
  StepUntilFill(0.6005f);
  EXPECT_EQ(Label(), "Managing Your Data - 60 %");
  EXPECT_FALSE(lm->is_audioPlayed);  // no audio manager: no sound
  float last = bar->fillAmount;
  while (bar->fillAmount < 1) {
    t.Step(1);
    // A fifth per second over a 0.02 s frame is 0.004; the last term allows for float rounding.
    EXPECT_LE(bar->fillAmount - last, 0.2f * 0.02f + 1e-6f);
    last = bar->fillAmount;
  }
  const double full = rr::Clock::GameTime() - start;
  // A full bar at 0.2 per second needs at least 1 / 0.2 = 5 s of game time.
  EXPECT_GE(full, 5.0 - 1e-6);
  EXPECT_EQ(Label(), "Managing Your Data - 100 %");

  // Half a second at 100 %, then the new scene.
  t.Advance(0.48);
  // 24 frames after the bar filled, the old scene is still active; three more bring the wait to
  // 0.54 s, past the half second.
  EXPECT_EQ(t.world().Scenes().ActiveName(), "test.json");
  EXPECT_NE(t.Find("Panel"), nullptr);
  t.Advance(0.06);
  EXPECT_EQ(t.world().Scenes().ActiveName(), "main");
  EXPECT_EQ(t.Find("Panel"), nullptr);
  // The panel went with its scene, so the static instance must read as null and not as the
  // destroyed object.
  EXPECT_EQ(LoadingManager::instance.Get(), nullptr);
}

TEST_F(LoadingTest, TheSixtyPercentSoundIsPlayedOnceOnlyForItsScenes) {
  struct Case {
    const char* scene;
    bool audio;
    bool played;
  };
  // The flag needs both a sound for the scene and an audio manager: "garage" has only the manager,
  // and the last "main" has only the sound.
  for (const Case& c :
       {Case{"main", true, true}, Case{"game", true, true}, Case{"garage", true, false}, Case{"main", false, false}}) {
    LoadPanel(c.audio);
    lm->LoadScene(c.scene);
    StepUntilFill(0.59f);
    EXPECT_FALSE(lm->is_audioPlayed) << c.scene;
    // The flag must be set by the very frame in which the fill first reaches 0.6.
    StepUntilFill(0.6f);
    EXPECT_EQ(lm->is_audioPlayed, c.played) << c.scene << " at " << bar->fillAmount;
    // The bar can still be read here, because the panel's scene stays for half a second after it
    // fills.
    StepUntilFill(1);
    EXPECT_EQ(lm->is_audioPlayed, c.played) << c.scene;
    t.Advance(1);
    EXPECT_EQ(t.world().Scenes().ActiveName(), c.scene);
  }
}

TEST_F(LoadingTest, ASecondCallWhileLoadingIsIgnoredSoLaterScenesStillLoad) {
  // The next scene carries its own panel, as every scene does.
  t.WriteAsset("scenes/panel.json",
               R"({ "objects": [ { "name": "Panel", "components": [ { "type": "LoadingManager" } ] } ] })");
  // Replaces the build list written in SetUp, and takes effect only through the ReadBuild below.
  // "main" needs a panel of its own here, since the load of "game" starts from it.
  t.WriteAsset("build.json", R"({ "scenes": [ { "name": "start", "file": "scenes/panel.json" },
      { "name": "main", "file": "scenes/panel.json" }, { "name": "game", "file": "scenes/next.json" } ] })");
  ASSERT_TRUE(t.world().Scenes().ReadBuild());
  ASSERT_TRUE(t.world().Scenes().LoadNow("start"));
  t.Step(1);
  // This panel has no label or bar assigned, so the load must also run without them. `lm` is not
  // set either, hence the static instance.
  LoadingManager::instance->LoadScene("main");
  t.Step(3);
  LoadingManager::instance->LoadScene("main");
  EXPECT_EQ(t.log().Count("LoadingManager: already loading main; main is not loaded"), 1);
  // Five seconds of filling and the half second at 100 % make 5.5 s, so 6 s is enough for a whole
  // load.
  t.Advance(6);
  ASSERT_EQ(t.world().Scenes().ActiveName(), "main");
  LoadingManager::instance->LoadScene("game");
  t.Advance(6);
  EXPECT_EQ(t.world().Scenes().ActiveName(), "game");
}

TEST_F(LoadingTest, AFailedLoadLeavesThePanelFreeForTheNext) {
  LoadPanel(false);
  lm->LoadScene("nowhere");  // not in the build: the engine reports it
  t.Step(1);
  // Would be refused if the failed attempt still counted as a load in progress.
  lm->LoadScene("garage");
  t.Advance(6);
  EXPECT_EQ(t.world().Scenes().ActiveName(), "garage");
}

TEST_F(LoadingTest, LoadSceneSaysWhetherItStartedALoad) {
  LoadPanel(false);
  EXPECT_FALSE(lm->LoadScene("nowhere"));
  EXPECT_TRUE(lm->LoadScene("garage"));
  t.Step(3);
  // Three frames in, "garage" is still loading, so the call must return false and leave that load
  // alone: "garage" is what becomes active.
  EXPECT_FALSE(lm->LoadScene("main"));
  t.Advance(7);
  EXPECT_EQ(t.world().Scenes().ActiveName(), "garage");
}

TEST_F(LoadingTest, APanelSwitchedOffMidLoadLetsItsSceneLoadAndLaterLoadsStillWork) {
  LoadPanel(false);
  ASSERT_TRUE(lm->LoadScene("main"));
  StepUntilFill(0.3f);
  // With the panel off nothing fills the bar any more, so the load must be released here, at 30 %,
  // rather than when the bar is full.
  t.Find("Panel")->SetActive(false);
  t.Step(2);
  EXPECT_EQ(t.world().Scenes().ActiveName(), "main");
  // The held load would have kept this one waiting behind it for ever.
  t.world().Scenes().LoadAsync("garage");
  t.Step(2);
  EXPECT_EQ(t.world().Scenes().ActiveName(), "garage");
}

TEST_F(LoadingTest, APanelSwitchedOffMidLoadRefusesAnotherUntilItsSceneIsIn) {
  LoadPanel(false);
  ASSERT_TRUE(lm->LoadScene("main"));
  t.Step(3);
  rr::SceneObject* panel = t.Find("Panel");
  panel->SetActive(false);
  // Off and on again within one frame, before the scene has switched: the panel is active, but its
  // first load is still under way.
  panel->SetActive(true);
  EXPECT_FALSE(lm->LoadScene("game"));
  t.Step(2);
  EXPECT_EQ(t.world().Scenes().ActiveName(), "main");
  // Longer than a whole load takes, so a "game" load accepted by mistake would have become active
  // by now.
  t.Advance(7);
  EXPECT_EQ(t.world().Scenes().ActiveName(), "main");
}

TEST(LoadingScreenText, HalvesGoToTheEvenNeighbour) {
  struct Case {
    float fill;
    const char* text;
  };
  // 0.125, 0.375 and 0.625 are exact in binary, so they give true halves: 12.5 goes to 12, 37.5 to
  // 38 and 62.5 to 62. Rounding halves up would give 13 and 63.
  for (const Case& c : {Case{0, "0%"}, Case{0.125f, "12%"}, Case{0.135f, "14%"}, Case{0.375f, "38%"},
                        Case{0.625f, "62%"}, Case{0.5f, "50%"}, Case{1, "100%"}})
    EXPECT_EQ(LoadingScreen::PercentText(c.fill), c.text) << c.fill;
}

TEST_F(LoadingTest, LoadingScreenAllowsActivationAfterItsTime) {
  // `SceneName` is a position in the build list counted from 0, so 4 is "garage".
  ASSERT_TRUE(t.LoadScene(R"({ "objects": [ { "name": "Screen", "components": [ { "type": "LoadingScreen", "fields": {
      "SceneName": 4, "progressText": { "ref": "pct" }, "fillImage": { "ref": "fill" } } } ], "children": [
      { "id": "pct", "name": "Pct", "components": [ { "type": "Text" } ] },
      { "id": "fill", "name": "Fill", "components": [ { "type": "Image" } ] } ] } ] })"));
  // 75 frames make 1.5 s, half of the screen's 3 s.
  t.Step(75);  // the screen starts in the first frame: 75 frames of 0.02 s
  EXPECT_EQ(t.LabelText("Screen/Pct"), "50%");
  EXPECT_NEAR(t.Find("Screen/Fill")->GetComponent<rr::Image>()->fillAmount, 0.5f, 1e-4f);
  // The scene switches at the end of the first frame that begins with `timer` at 3 s or more.
  std::vector<float> timers;
  // `timer` is read before each step, so the last value is the one the switching frame began with,
  // and the one before it must still be under 3. The active scene is checked first, because
  // "Screen" can no longer be found after the switch.
  for (int i = 0; i < 200 && t.world().Scenes().ActiveName() == "test.json"; ++i) {
    timers.push_back(t.Find("Screen")->GetComponent<LoadingScreen>()->timer);
    t.Step(1);
  }
  EXPECT_EQ(t.world().Scenes().ActiveName(), "garage");
  ASSERT_GE(timers.size(), 2u);
  EXPECT_GE(timers.back(), 3.0f);
  EXPECT_LT(timers[timers.size() - 2], 3.0f);
}

}  // namespace
