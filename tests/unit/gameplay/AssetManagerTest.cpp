// The level asset table: first record wins, exact log texts, HasKey.
#include "gameplay/AssetManager.hpp"
#include "support/TestWorld.hpp"

#include <gtest/gtest.h>

namespace {

using rr::test::TestWorld;

class AssetManagerTest : public ::testing::Test {
 protected:
  // The prefabs and the table are written before the scene is loaded, because the scene names the
  // table and the table names the prefabs. The two prefabs have different names so that a copy's
  // name tells which record it came from.
  void SetUp() override {
    t.WriteAsset("prefabs/a.json", R"({ "name": "ContentA" })");
    t.WriteAsset("prefabs/b.json", R"({ "name": "ContentB" })");
    t.WriteAsset("data/table.json", R"({ "type": "AssetDataScriptable", "fields": { "assetData": [
        { "key": "stunts_level_1", "gobj": { "asset": "prefabs/a.json" }, "position": [1, 2, 3], "rotation": [0, 0.7071068, 0, 0.7071068] },
        { "key": "stunts_level_1", "gobj": { "asset": "prefabs/b.json" } },
        { "key": "stunts_level_2", "gobj": null } ] } })");
    // The manager stands at x = 100, so a record position used as a local one would put the copy
    // at x = 101 instead of 1. The assertion stops the set-up before the lookup below could
    // dereference a missing object.
    ASSERT_TRUE(t.LoadScene(R"({ "objects": [ { "name": "Assets", "transform": { "position": [100, 0, 0] },
        "components": [ { "type": "AssetManager", "fields": { "assetDataScriptable": { "asset": "data/table.json" } } } ] } ] })"));
    am = t.Find("Assets")->GetComponent<AssetManager>();
  }
  TestWorld t{rr::test::TestWorldOptions{.realAssets = false}};
  AssetManager* am = nullptr;
};

TEST_F(AssetManagerTest, DuplicateKeyUsesTheFirstRecordAtItsWorldPoseUnderTheManager) {
  const size_t before = t.world().ObjectCount();
  rr::Ref<rr::SceneObject> made = am->InstantiateAssetByKey("stunts_level_1");
  ASSERT_TRUE(made);
  EXPECT_EQ(made->Name(), "ContentA(copy)");
  EXPECT_EQ(made->Parent(), &am->Owner());
  // One copy of the first record only: nothing of the second is made.
  EXPECT_EQ(t.world().ObjectCount(), before + 1);
  EXPECT_EQ(t.Find("Assets/ContentA(copy)"), made.Get());
  EXPECT_EQ(t.Find("Assets/ContentB(copy)"), nullptr);
  EXPECT_EQ(am->Owner().transform.ChildCount(), 1u);
  rr::Vec3 p = made->transform.Position();
  EXPECT_NEAR(p.x, 1, 1e-4);
  EXPECT_NEAR(p.y, 2, 1e-4);
  EXPECT_NEAR(p.z, 3, 1e-4);
  // The record's rotation is a quaternion in x, y, z, w order: y = w = 0.7071068 is the sine and
  // cosine of 45°, half the angle, hence 90° about y.
  EXPECT_NEAR(made->transform.Euler().y, 90, 1e-3);
  EXPECT_FALSE(t.log().Contains("No asset found with key: stunts_level_1"));
  EXPECT_FALSE(t.log().Contains("Failed to load asset with key: stunts_level_1"));

  // Each call makes its own copy.
  rr::Ref<rr::SceneObject> again = am->InstantiateAssetByKey("stunts_level_1");
  ASSERT_TRUE(again);
  EXPECT_NE(again.Get(), made.Get());
  EXPECT_EQ(again->Name(), "ContentA(copy)");
  EXPECT_EQ(t.world().ObjectCount(), before + 2);
}

// Both calls return an empty handle, so only the log tells an unknown key from a known one whose
// template is null. The whole list is compared, so an extra line or another order fails too.
TEST_F(AssetManagerTest, MissingKeyAndEmptyTemplateLogTheirTextsAndCreateNothing) {
  size_t before = t.world().ObjectCount();
  EXPECT_FALSE(am->InstantiateAssetByKey("stunts_level_9"));
  EXPECT_FALSE(am->InstantiateAssetByKey("stunts_level_2"));
  EXPECT_EQ(t.log().Texts(), (std::vector<std::string>{"No asset found with key: stunts_level_9",
                                                       "Failed to load asset with key: stunts_level_2"}));
  EXPECT_EQ(t.world().ObjectCount(), before);
}

TEST_F(AssetManagerTest, HasKeyIsExactTextAndLogsOnlyAnAbsentKey) {
  const size_t before = t.world().ObjectCount();
  struct Case {
    const char* key;
    bool has;
  };
  // Present keys, also one with an empty template; absent ones differ by case, space or number.
  for (Case c : {Case{"stunts_level_1", true}, Case{"stunts_level_2", true}, Case{"Stunts_level_1", false},
                 Case{"stunts_level_1 ", false}, Case{"stunts_level_3", false}, Case{"", false}}) {
    SCOPED_TRACE(c.key);
    // Cleared for each row, so that the list compared below holds only what this one call logged.
    t.log().Clear();
    // True means that a record exists, not that a copy can be made: stunts_level_2 passes here
    // although InstantiateAssetByKey returns nothing for it.
    EXPECT_EQ(am->HasKey(c.key), c.has);
    // The key is logged exactly as asked, so the row with the trailing space expects that space in
    // the text, and the empty key leaves just the prefix.
    EXPECT_EQ(t.log().Texts(),
              c.has ? std::vector<std::string>{} : std::vector<std::string>{std::string("No key found: ") + c.key});
  }
  EXPECT_EQ(t.world().ObjectCount(), before) << "asking creates nothing";
}

}  // namespace
