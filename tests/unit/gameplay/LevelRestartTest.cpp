// Restart plays the scene being played again: from free roam's own scene that scene, not the
// stunt scene by name (which would open the stunt scene with no level content).
#include "LevelRig.hpp"

#include "platform/engine/scene/SceneManager.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(LevelRestartTest, RestartReloadsTheActiveScene) {
  for (const char* scene : {"game", "gameplay"}) {
    SCOPED_TRACE(scene);
    rr::test::TestWorld t{rr::test::TestWorldOptions{.realAssets = false}};
    std::vector<std::string> switches;
    rr::test::UseMenuAndGameScenes(t, switches);
    t.WriteAsset("scenes/gameplay.json", R"({ "objects": [ { "name": "Town" } ] })");
    t.world().Scenes().SetBuild(
        {{"main", "scenes/main.json"}, {"game", "scenes/game.json"}, {"gameplay", "scenes/gameplay.json"}});
    ASSERT_TRUE(t.world().Scenes().LoadNow(scene));
    switches.clear();
    rr::test::LevelRig rig{t};
    rig.Start();
    rig.lm->RestartLevel();
    t.Advance(1);
    EXPECT_EQ(switches, std::vector<std::string>{scene});
  }
}

}  // namespace
