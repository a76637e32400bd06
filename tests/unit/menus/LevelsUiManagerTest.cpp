// Starting a chosen level: the loading panel and the selection panel are shown, the level
// number is kept for the gameplay scene, the selection is reported under the level's number,
// and "game" is loaded through the loading panel (or straight away when there is none).
#include "menus/LevelsUiManager.hpp"
#include "platform/engine/scene/SceneManager.hpp"
#include "support/TestWorld.hpp"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
