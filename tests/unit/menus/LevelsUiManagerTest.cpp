// Starting a chosen level: the loading panel and the selection panel are shown, the level
// number is kept for the gameplay scene, the selection is reported under the level's number,
// and "game" is loaded through the loading panel (or straight away when there is none).
// Drawing the buttons from the saved progress: locks, layers, shine and animation, for fresh,
// middling, full and bad saved values, and clicks on locked and open buttons.
#include "core/SavedProgress.hpp"
#include "menus/LevelsUiManager.hpp"
#include "platform/engine/motion/Animator.hpp"
#include "platform/engine/scene/SceneManager.hpp"
#include "platform/engine/ui/Button.hpp"
#include "platform/engine/ui/UiShineEffect.hpp"
#include "support/TestWorld.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using rr::test::TestWorld;

class LevelsUiManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    t.WriteAsset("build.json", R"({ "scenes": [ { "name": "main", "file": "scenes/menu.json" },
        { "name": "game", "file": "scenes/game.json" } ] })");
    t.WriteAsset("scenes/menu.json", R"({ "objects": [ { "name": "Menu" } ] })");
    t.WriteAsset("scenes/game.json", R"({ "objects": [ { "name": "Gameplay" } ] })");
    ASSERT_TRUE(t.world().Scenes().ReadBuild());
  }
  // The selection panel (switched off, as when another panel is on screen), with or without
  // its loading panel.
  LevelsUiManager* Load(bool withLoadingPanel) {
    std::string panel = withLoadingPanel ? R"(, "fields": { "loadingPanel": { "ref": "loading" } })" : "";
    std::vector<std::string> errors;
    EXPECT_TRUE(t.LoadScene(R"({ "objects": [
        { "name": "Selection", "active": false, "components": [ { "type": "LevelsUiManager")" +
                                panel + R"( } ] },
        { "id": "loading", "name": "Loading", "active": false, "components": [ { "type": "LoadingManager" } ] } ] })",
                            &errors))
        << (errors.empty() ? "" : errors[0]);
    return t.Find("Selection")->GetComponent<LevelsUiManager>();
  }
  int SelectEvents(const std::string& name) {
    int n = 0;
    for (const auto& e : t.AnalyticsEvents())
      if (e.source == "progression" && e.name == name && e.Text("status") == "start") ++n;
    return n;
  }
  TestWorld t{rr::test::TestWorldOptions{.realAssets = false}};
};

TEST_F(LevelsUiManagerTest, SelectingLevelThreeShowsThePanelsAndLoadsGameThroughTheLoadingPanel) {
  LevelsUiManager* selection = Load(true);
  selection->SelectLevelNo(3);
  EXPECT_TRUE(t.Find("Selection")->ActiveSelf());
  EXPECT_TRUE(t.Find("Loading")->ActiveSelf());
  EXPECT_EQ(static_cast<int>(LevelsUiManager::levelNo), 3);
  EXPECT_EQ(SelectEvents("Select Level3"), 1);

  // The loading panel holds the new scene back until its bar is full (at least 5 s).
  t.Advance(4.5);
  EXPECT_TRUE(t.Find("Selection"));
  EXPECT_FALSE(t.Find("Gameplay"));
  t.Advance(2.0);
  EXPECT_TRUE(t.Find("Gameplay"));
  EXPECT_FALSE(t.Find("Selection"));
  EXPECT_EQ(static_cast<int>(LevelsUiManager::levelNo), 3);
}

TEST_F(LevelsUiManagerTest, WithoutALoadingPanelTheGameSceneIsLoadedStraightAway) {
  LevelsUiManager* selection = Load(false);
  selection->SelectLevelNo(5);
  EXPECT_TRUE(t.Find("Selection")->ActiveSelf());
  EXPECT_FALSE(t.Find("Loading")->ActiveSelf());
  EXPECT_EQ(static_cast<int>(LevelsUiManager::levelNo), 5);
  EXPECT_EQ(SelectEvents("Select Level5"), 1);
  t.Step(3);
  EXPECT_TRUE(t.Find("Gameplay"));
}

// The level-selection panel of the menu: five buttons, each with a label and its four
// layers (lock, completed, selected, next-level marker), a shine and an animation; an
// unlock-by-ad object per button (fewer when asked), and the loading panel.
class LevelButtonsTest : public LevelsUiManagerTest {
 protected:
  static constexpr int kButtons = 5;

  LevelsUiManager* LoadPanel(int adObjects = kButtons) {
    std::string buttons, refs, ads, adRefs;
    for (int i = 0; i < kButtons; ++i) {
      const std::string n = std::to_string(i + 1);
      buttons += std::string(i ? "," : "") + R"({ "id": "b)" + n + R"(", "name": "Level)" + n +
                 R"(", "rect": { "anchoredPosition": [)" + std::to_string(-600 + 300 * i) +
                 R"(, 0], "sizeDelta": [200, 200] },
          "components": [ { "type": "Image" }, { "type": "UiShineEffect" }, { "type": "Animator" },
            { "type": "Button", "fields": { "onClick": [
              { "target": "selection", "type": "LevelsUiManager", "call": "SelectLevelNo", "arg": )" +
                 n + R"( } ] } } ],
          "children": [ { "name": "Label" }, { "name": "Lock" }, { "name": "Completed" },
                        { "name": "Selected" }, { "name": "Next", "active": false } ] })";
      refs += std::string(i ? "," : "") + R"({ "ref": "b)" + n + R"(" })";
    }
    for (int i = 0; i < adObjects; ++i) {
      const std::string n = std::to_string(i + 1);
      ads += R"(, { "id": "ad)" + n + R"(", "name": "Ad)" + n + R"(" })";
      adRefs += std::string(i ? "," : "") + R"({ "ref": "ad)" + n + R"(" })";
    }
    std::vector<std::string> errors;
    EXPECT_TRUE(t.LoadScene(R"({ "objects": [
        { "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
          { "id": "selection", "name": "Selection", "active": false,
            "components": [ { "type": "LevelsUiManager", "fields": {
              "levelsButtonContainer": [)" +
                                refs + R"(], "ads_Button": [)" + adRefs +
                                R"(], "loadingPanel": { "ref": "loading" } } } ],
            "children": [ )" + buttons +
                                ads + R"( ] } ] },
        { "id": "loading", "name": "Loading", "active": false, "components": [ { "type": "LoadingManager" } ] } ] })",
                            &errors))
        << (errors.empty() ? "" : errors[0]);
    return t.Find("Canvas/Selection")->GetComponent<LevelsUiManager>();
  }
  void Show() {
    t.Find("Canvas/Selection")->SetActive(false);
    t.Find("Canvas/Selection")->SetActive(true);
  }
  rr::SceneObject* Button(int level) { return t.Find("Canvas/Selection/Level" + std::to_string(level)); }
  bool Layer(int level, const char* name) { return Button(level)->FindChild(name)->ActiveSelf(); }
  // Levels whose button has the layer on.
  std::set<int> With(const char* name) {
    std::set<int> out;
    for (int level = 1; level <= kButtons; ++level)
      if (Layer(level, name)) out.insert(level);
    return out;
  }
  std::set<int> Clickable() {
    std::set<int> out;
    for (int level = 1; level <= kButtons; ++level)
      if (Button(level)->GetComponent<rr::Button>()->interactable) out.insert(level);
    return out;
  }
  std::set<int> Shining() {
    std::set<int> out;
    for (int level = 1; level <= kButtons; ++level)
      if (Button(level)->GetComponent<rr::UiShineEffect>()->Enabled()) out.insert(level);
    return out;
  }
  std::set<int> Animated() {
    std::set<int> out;
    for (int level = 1; level <= kButtons; ++level)
      if (Button(level)->GetComponent<rr::Animator>()->Enabled()) out.insert(level);
    return out;
  }
};

TEST_F(LevelButtonsTest, TheSavedProgressOpensTheButtonsUpToItAndNoFurther) {
  struct Case {
    const char* what;
    bool saved;  // else the key is absent (a fresh install)
    int progress;
    int levelCounter;
    std::set<int> open;
    int newest;
    std::set<int> next;
  };
  const std::set<int> all{1, 2, 3, 4, 5};
  for (const Case& c : {
           Case{"fresh install", false, 0, 0, {1}, 1, {2}},
           Case{"two levels done", true, 2, 1, {1, 2, 3}, 3, {3}},
           Case{"last level done (progress = button count)", true, 5, 4, all, 5, {}},
           Case{"saved 99", true, 99, 98, all, 5, {}},
           Case{"saved -3", true, -3, -4, {1}, 1, {}},
           Case{"counter at the int32 top", true, 1, 2147483647, {1, 2}, 2, {}},
       }) {
    SCOPED_TRACE(c.what);
    SavedProgress::SetString("modeSelected", "stunts");
    if (c.saved) SavedProgress::SetInt("stunts_LevelNo", c.progress);
    else SavedProgress::DeleteKey("stunts_LevelNo");
    t.log().Clear();
    SavedProgress::SetInt("Level", c.levelCounter);
    LevelsUiManager* selection = LoadPanel();
    Show();

    std::set<int> locked;
    for (int level : all)
      if (!c.open.contains(level)) locked.insert(level);
    EXPECT_EQ(Clickable(), c.open);
    EXPECT_EQ(With("Selected"), c.open);
    EXPECT_EQ(With("Lock"), locked);
    EXPECT_EQ(With("Completed"), std::set<int>{c.newest});
    EXPECT_EQ(With("Next"), c.next);
    EXPECT_EQ(Shining(), std::set<int>{c.newest});
    EXPECT_EQ(Animated(), std::set<int>{c.newest});
    EXPECT_EQ(selection->shineEffect.Get(), Button(c.newest)->GetComponent<rr::UiShineEffect>());
    EXPECT_EQ(selection->animator.Get(), Button(c.newest)->GetComponent<rr::Animator>());
    EXPECT_EQ(static_cast<int>(LevelsUiManager::maxLevelNo), kButtons);
    for (int level : all) EXPECT_FALSE(t.Find("Canvas/Selection/Ad" + std::to_string(level))->ActiveSelf());
    const bool outOfRange = c.progress < 0 || c.progress > kButtons;
    EXPECT_EQ(t.log().CountPrefix("LevelsUiManager: stunts_LevelNo is"), outOfRange ? 1 : 0);
  }
}

TEST_F(LevelButtonsTest, ARedrawFollowsTheModeAndLeavesNothingOfTheLastDraw) {
  SavedProgress::SetString("modeSelected", "stunts");
  SavedProgress::SetInt("stunts_LevelNo", 4);
  SavedProgress::SetInt("open world_LevelNo", 1);
  SavedProgress::SetInt("Level", 2);
  LoadPanel();
  Show();
  EXPECT_EQ(Clickable(), (std::set<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(With("Next"), std::set<int>{4});

  SavedProgress::SetString("modeSelected", "open world");
  SavedProgress::SetInt("Level", 0);
  Show();
  EXPECT_EQ(Clickable(), (std::set<int>{1, 2}));
  EXPECT_EQ(With("Selected"), (std::set<int>{1, 2}));
  EXPECT_EQ(With("Lock"), (std::set<int>{3, 4, 5}));
  EXPECT_EQ(With("Completed"), std::set<int>{2});
  EXPECT_EQ(With("Next"), std::set<int>{2});
  EXPECT_EQ(Shining(), std::set<int>{2});
  EXPECT_EQ(Animated(), std::set<int>{2});
}

TEST_F(LevelButtonsTest, FewerUnlockByAdObjectsThanButtonsAreSkippedWithAWarning) {
  SavedProgress::SetString("modeSelected", "stunts");
  SavedProgress::SetInt("stunts_LevelNo", 1);
  LoadPanel(2);
  Show();
  EXPECT_EQ(Clickable(), (std::set<int>{1, 2}));
  EXPECT_FALSE(t.Find("Canvas/Selection/Ad1")->ActiveSelf());
  EXPECT_FALSE(t.Find("Canvas/Selection/Ad2")->ActiveSelf());
  EXPECT_THAT(t.log().Texts(rr::LogLevel::Warn),
              ::testing::Contains("LevelsUiManager: 2 unlock-by-ad objects for 5 level buttons; the rest are skipped"));
}

TEST_F(LevelButtonsTest, ALockedButtonLoadsNothing) {
  SavedProgress::SetString("modeSelected", "stunts");
  SavedProgress::SetInt("stunts_LevelNo", 1);
  LoadPanel();
  Show();
  t.Click("Canvas/Selection/Level3");
  t.Step(3);
  EXPECT_EQ(static_cast<int>(LevelsUiManager::levelNo), 0);
  EXPECT_FALSE(t.world().Scenes().IsLoading());
  EXPECT_FALSE(t.Find("Loading")->ActiveSelf());
  EXPECT_EQ(SelectEvents("Select Level3"), 0);
}

TEST_F(LevelButtonsTest, ADoubleTapOnALevelLoadsItOnce) {
  SavedProgress::SetString("modeSelected", "stunts");
  SavedProgress::SetInt("stunts_LevelNo", 2);
  LoadPanel();
  Show();
  ASSERT_TRUE(t.Click("Canvas/Selection/Level2"));
  ASSERT_TRUE(t.Click("Canvas/Selection/Level2"));
  // A tap on another open level while the first loads changes nothing either.
  ASSERT_TRUE(t.Click("Canvas/Selection/Level3"));
  EXPECT_EQ(static_cast<int>(LevelsUiManager::levelNo), 2);
  EXPECT_EQ(SelectEvents("Select Level2"), 1);
  EXPECT_EQ(SelectEvents("Select Level3"), 0);
  t.Advance(7.0);
  EXPECT_TRUE(t.Find("Gameplay"));
  EXPECT_EQ(static_cast<int>(LevelsUiManager::levelNo), 2);
  EXPECT_EQ(t.world().Scenes().ActiveName(), "game");
  EXPECT_FALSE(t.world().Scenes().IsLoading());
}

}  // namespace
