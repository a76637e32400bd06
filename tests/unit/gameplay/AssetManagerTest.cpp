// The level asset table: first record wins, exact log texts, HasKey.
#include "gameplay/AssetManager.hpp"
#include "support/TestWorld.hpp"

#include <gtest/gtest.h>

namespace {

using rr::test::TestWorld;

class AssetManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    t.WriteAsset("prefabs/a.json", R"({ "name": "ContentA" })");
    t.WriteAsset("prefabs/b.json", R"({ "name": "ContentB" })");
    t.WriteAsset("data/table.json", R"({ "type": "AssetDataScriptable", "fields": { "assetData": [
        { "key": "stunts_level_1", "gobj": { "asset": "prefabs/a.json" }, "position": [1, 2, 3], "rotation": [0, 0.7071068, 0, 0.7071068] },
        { "key": "stunts_level_1", "gobj": { "asset": "prefabs/b.json" } },
        { "key": "stunts_level_2", "gobj": null } ] } })");
    ASSERT_TRUE(t.LoadScene(R"({ "objects": [ { "name": "Assets", "transform": { "position": [100, 0, 0] },
        "components": [ { "type": "AssetManager", "fields": { "assetDataScriptable": { "asset": "data/table.json" } } } ] } ] })"));
    am = t.Find("Assets")->GetComponent<AssetManager>();
  }
  TestWorld t{rr::test::TestWorldOptions{.realAssets = false}};
  AssetManager* am = nullptr;
};

TEST_F(AssetManagerTest, DuplicateKeyUsesTheFirstRecordAtItsWorldPoseUnderTheManager) {
  rr::Ref<rr::SceneObject> made = am->InstantiateAssetByKey("stunts_level_1");
  ASSERT_TRUE(made);
  EXPECT_EQ(made->Name(), "ContentA(copy)");
  EXPECT_EQ(made->Parent(), &am->Owner());
  rr::Vec3 p = made->transform.Position();
  EXPECT_NEAR(p.x, 1, 1e-4);
  EXPECT_NEAR(p.y, 2, 1e-4);
  EXPECT_NEAR(p.z, 3, 1e-4);
  EXPECT_NEAR(made->transform.Euler().y, 90, 1e-3);
  EXPECT_TRUE(t.log().Texts().empty());
}

TEST_F(AssetManagerTest, MissingKeyAndEmptyTemplateLogTheirTextsAndCreateNothing) {
  size_t before = t.world().ObjectCount();
  EXPECT_FALSE(am->InstantiateAssetByKey("stunts_level_9"));
  EXPECT_FALSE(am->InstantiateAssetByKey("stunts_level_2"));
  EXPECT_EQ(t.log().Texts(), (std::vector<std::string>{"No asset found with key: stunts_level_9",
                                                       "Failed to load asset with key: stunts_level_2"}));
  EXPECT_EQ(t.world().ObjectCount(), before);
}

TEST_F(AssetManagerTest, HasKey) {
  EXPECT_TRUE(am->HasKey("stunts_level_1"));
  EXPECT_TRUE(am->HasKey("stunts_level_2"));  // present, even with an empty template
  EXPECT_TRUE(t.log().Texts().empty());
  EXPECT_FALSE(am->HasKey("Stunts_level_1"));  // exact text
  EXPECT_EQ(t.log().Texts(), (std::vector<std::string>{"No key found: Stunts_level_1"}));
}

}  // namespace
