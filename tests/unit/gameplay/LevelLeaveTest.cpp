// Leaving a level: the next level or the menu after the last one, through the loading panel or
// straight to the scene manager when the scene has none; restart and quit work once.
#include "LevelRig.hpp"

#include "gameplay/AssetDataScriptable.hpp"
#include "gameplay/AssetManager.hpp"
#include "menus/GlobalValues.hpp"
#include "menus/LevelsUiManager.hpp"
#include "platform/engine/scene/SceneManager.hpp"
#include "presentation/LoadingManager.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using rr::test::LevelRig;
using rr::test::TestWorld;

// A gameplay scene whose asset table holds stunt levels 1 to 5.
class LeaveFixture {
 public:
  LeaveFixture() {
    rr::test::UseMenuAndGameScenes(t, switches);

    auto table = std::make_shared<AssetDataScriptable>();
    for (int i = 1; i <= 5; ++i) table->assetData.push_back({"stunts_level_" + std::to_string(i), {}, {}, {}});
    AssetManager* am = t.Create("Assets")->AddComponent<AssetManager>();
    am->assetDataScriptable = rr::AssetRef<AssetDataScriptable>(table, "data/table.json");
    rig.lm->assetManager = am;
  }

  // A loading panel (switched off, as authored) for the level manager.
  rr::SceneObject* AddLoadingPanel() {
    rr::SceneObject* panel = t.Create("Loading");
    rig.lm->loadingPanel = panel->AddComponent<LoadingManager>();
    panel->SetActive(false);
    return panel;
  }

  TestWorld t{rr::test::TestWorldOptions{.realAssets = false}};
  LevelRig rig{t};
  std::vector<std::string> switches;
};

struct NextCase {
  int level;
  bool withLoadingPanel;
  const char* scene;
  int levelNoAfter;
  int savedLevelAfter;
};

class NextLevelTest : public ::testing::TestWithParam<NextCase> {};

TEST_P(NextLevelTest, GoesOnOrBackToTheMenuAfterTheLastLevel) {
  const NextCase c = GetParam();
  LeaveFixture f;
  LevelsUiManager::levelNo = c.level;
  GlobalValues::Level(7);
  f.rig.lm->currentLevelIndex = c.level;
  rr::SceneObject* panel = c.withLoadingPanel ? f.AddLoadingPanel() : nullptr;
  f.rig.Start();

  rr::Clock::SetScale(0);
  f.rig.lm->NextLevel();
  EXPECT_EQ(rr::Clock::Scale(), 1.0f);
  EXPECT_EQ(static_cast<int>(LevelsUiManager::levelNo), c.levelNoAfter);
  EXPECT_EQ(GlobalValues::Level(), c.savedLevelAfter);
  if (panel) {
    EXPECT_TRUE(panel->ActiveSelf());
  }

  f.t.Advance(c.withLoadingPanel ? 8 : 0.5);
  EXPECT_EQ(f.switches, std::vector<std::string>{c.scene});
}

INSTANTIATE_TEST_SUITE_P(Levels, NextLevelTest,
                         ::testing::Values(NextCase{2, false, "game", 3, 8}, NextCase{5, false, "main", 5, 7},
                                           NextCase{2, true, "game", 3, 8}, NextCase{5, true, "main", 5, 7}));

TEST(LevelGuardsTest, RestartAndQuitWorkOncePerScene) {
  struct Case {
    void (LevelManager::*press)();
    const char* scene;
  };
  for (Case c : {Case{&LevelManager::RestartLevel, "game"}, Case{&LevelManager::QuitLevel, "main"}}) {
    SCOPED_TRACE(c.scene);
    LeaveFixture f;
    f.rig.Start();
    (f.rig.lm->*c.press)();
    (f.rig.lm->*c.press)();  // a second tap in the same frame
    f.t.Step(1);
    if (f.switches.empty()) (f.rig.lm->*c.press)();  // and one while loading
    f.t.Advance(1);
    EXPECT_EQ(f.switches, std::vector<std::string>{c.scene});
  }
}

// A double click on the complete panel's next button, with or without a loading panel and
// with the second click in the same frame or the next: one level on, one scene load.
TEST(LevelGuardsTest, ADoubleNextClickGoesOnOneLevel) {
  struct Case {
    bool withLoadingPanel;
    int framesBetween;
  };
  for (Case c : {Case{false, 0}, Case{false, 1}, Case{true, 0}, Case{true, 1}}) {
    SCOPED_TRACE(std::string(c.withLoadingPanel ? "panel" : "no panel") + ", frames " +
                 std::to_string(c.framesBetween));
    LeaveFixture f;
    LevelsUiManager::levelNo = 2;
    GlobalValues::Level(7);
    f.rig.lm->currentLevelIndex = 2;
    if (c.withLoadingPanel) f.AddLoadingPanel();
    f.rig.Start();
    // Without a loading panel the next scene may already be in one frame later, the old level
    // manager gone with the old scene: the second click then has nothing left to reach.
    const rr::Ref<LevelManager> lm = f.rig.lm;
    lm->NextLevel();
    if (c.framesBetween > 0) f.t.Step(c.framesBetween);
    if (lm) lm->NextLevel();
    EXPECT_EQ(static_cast<int>(LevelsUiManager::levelNo), 3);
    EXPECT_EQ(GlobalValues::Level(), 8);
    f.t.Advance(8);
    EXPECT_EQ(f.switches, std::vector<std::string>{"game"});
  }
}

// A tap while the loading panel is busy is refused by the panel, and then changes nothing:
// no level counted, no once-only button used up; only the first load happens.
TEST(LevelGuardsTest, APressRefusedByTheBusyPanelChangesNothing) {
  struct Case {
    const char* name;
    std::vector<void (LevelManager::*)()> presses;
    const char* scene;
    int levelNoAfter;
    int savedLevelAfter;
    bool restartLeft;
    bool quitLeft;
  };
  const Case cases[] = {
      {"next twice", {&LevelManager::NextLevel, &LevelManager::NextLevel}, "game", 3, 8, true, true},
      {"quit then next", {&LevelManager::QuitLevel, &LevelManager::NextLevel}, "main", 2, 7, true, false},
      {"restart then next", {&LevelManager::RestartLevel, &LevelManager::NextLevel}, "game", 2, 7, false, true},
      {"next then restart", {&LevelManager::NextLevel, &LevelManager::RestartLevel}, "game", 3, 8, true, true},
      {"next then quit", {&LevelManager::NextLevel, &LevelManager::QuitLevel}, "game", 3, 8, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LeaveFixture f;
    LevelsUiManager::levelNo = 2;
    GlobalValues::Level(7);
    f.rig.lm->currentLevelIndex = 2;
    f.AddLoadingPanel();
    f.rig.Start();
    for (auto press : c.presses) {
      (f.rig.lm->*press)();
      f.t.Step(3);
    }
    EXPECT_EQ(static_cast<int>(LevelsUiManager::levelNo), c.levelNoAfter);
    EXPECT_EQ(GlobalValues::Level(), c.savedLevelAfter);
    EXPECT_EQ(f.rig.lm->firstTimey, c.restartLeft);
    EXPECT_EQ(f.rig.lm->firstTimes, c.quitLeft);
    f.t.Advance(8);
    EXPECT_EQ(f.switches, std::vector<std::string>{c.scene});
  }
}

}  // namespace
