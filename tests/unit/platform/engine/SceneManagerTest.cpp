// Scene switching: held at 0.9 until activation; the old scene is gone before the new one exists.
#include "Probes.hpp"
#include "platform/engine/scene/SceneManager.hpp"
#include "support/TestWorld.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace rr::test {
namespace {

// Switches between small scenes listed in a build file and checks both the load handle and the
// hooks that reach the objects. Each object carries a Probe, so the shared journal shows the order
// in which the old scene goes and the new one comes. The journal outlives a test, which is why it
// is cleared in SetUp and again just before each stretch that is compared. The build list has to
// be read before a scene can be asked for by name or index.
class SceneManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterProbes();
    Journal().clear();
    t.WriteAsset("build.json", R"({ "scenes": [ { "name": "one", "file": "scenes/one.json" },
                                                { "name": "two", "file": "scenes/two.json" },
                                                { "name": "broken", "file": "scenes/broken.json" } ] })");
    t.WriteAsset("scenes/one.json", R"({ "objects": [
        { "name": "A", "components": [ { "type": "Probe" } ] },
        { "name": "K", "keep": true, "components": [ { "type": "Probe" } ] } ] })");
    t.WriteAsset("scenes/two.json", R"({ "objects": [ { "name": "B", "components": [ { "type": "Probe" } ] } ] })");
    t.WriteAsset("scenes/broken.json", R"({ "objects": [ { "name": "X", "components": [ { "type": "Nope" } ] } ] })");
    ASSERT_TRUE(t.world().Scenes().ReadBuild());
  }
  TestWorld t{TestWorldOptions{.realAssets = false}};
};

TEST_F(SceneManagerTest, HoldsAtNineTenthsThenReplacesTheOldSceneBeforeCreatingTheNew) {
  ASSERT_TRUE(t.world().Scenes().LoadNow("one"));
  t.Step(1);
  // Drops the hooks from loading "one", so that only those of the switch are looked at.
  Journal().clear();
  // The false holds the load back: ten frames later it still stands at 0.9 and A is still there.
  auto load = t.world().Scenes().LoadAsync("two", false);
  EXPECT_FLOAT_EQ(load->Progress(), 0.0f);
  t.Step(10);
  EXPECT_FLOAT_EQ(load->Progress(), 0.9f);
  EXPECT_FALSE(load->IsDone());
  EXPECT_NE(t.world().Find("A"), nullptr);
  EXPECT_EQ(std::count_if(Journal().begin(), Journal().end(), [](auto& s) { return s.starts_with("B."); }), 0);

  Journal().clear();
  load->AllowActivation(true);
  t.Step(1);
  EXPECT_TRUE(load->IsDone());
  EXPECT_FLOAT_EQ(load->Progress(), 1.0f);
  // The old scene gets its full frame before the swap. K is marked keep, so it has no disable or
  // destroy, and B has not had its start yet in this step.
  std::vector<std::string> expect{"A.fixed",   "K.fixed",   "A.update", "K.update",
                                  "A.disable", "A.destroy", "B.create", "B.enable"};
  EXPECT_EQ(Journal(), expect);
  EXPECT_EQ(t.world().Find("A"), nullptr);
  EXPECT_NE(t.world().Find("K"), nullptr);  // kept across scenes
  EXPECT_EQ(t.world().Scenes().ActiveName(), "two");
  // Build indexes count from zero in the order of build.json.
  EXPECT_EQ(t.world().Scenes().ActiveIndex(), 1);
}

TEST_F(SceneManagerTest, BrokenOrMissingSceneLoadsNothingAndKeepsTheCurrentOne) {
  ASSERT_TRUE(t.world().Scenes().LoadNow("one"));
  auto broken = t.world().Scenes().LoadAsync("broken");
  t.Step(2);
  EXPECT_TRUE(broken->Failed());
  EXPECT_NE(t.world().Find("A"), nullptr);
  EXPECT_EQ(t.world().Find("X"), nullptr);
  ASSERT_FALSE(t.world().DataErrors().empty());
  EXPECT_EQ(t.world().DataErrors()[0], "scenes/broken.json: /objects/0/components/0/type: unknown component type Nope");

  // Neither a name outside the build list nor an index past its three entries needs a frame to
  // fail.
  auto missing = t.world().Scenes().LoadAsync("nowhere");
  EXPECT_TRUE(missing->Failed());
  auto byIndex = t.world().Scenes().LoadAsync(7);
  EXPECT_TRUE(byIndex->Failed());
  EXPECT_EQ(t.world().Scenes().ActiveName(), "one");
}

TEST_F(SceneManagerTest, LoadByBuildIndex) {
  auto load = t.world().Scenes().LoadAsync(1);
  t.Step(1);
  EXPECT_TRUE(load->IsDone());
  EXPECT_NE(t.world().Find("B"), nullptr);
}

}  // namespace
}  // namespace rr::test
