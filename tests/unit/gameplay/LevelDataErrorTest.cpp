// Broken level data is a data error naming the file and the JSON path, and loads nothing: a
// task of an unknown kind, a level script without its task manager, also when the broken file
// is a level's content reached through the asset table.
#include "support/TestWorld.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using rr::test::TestWorld;

// One row serves two script types: the JSON fragments are pasted into LevelScene as they are, and
// a "%s" in the error stands for the type of the script under test.
struct BrokenCase {
  const char* what;
  const char* scriptFields;  // the level script's "fields"
  const char* task;          // the one task entry
  const char* error;
};

class LevelDataErrorTest : public ::testing::TestWithParam<BrokenCase> {};

// Builds a scene with one object that holds the level script as component 0 and the task manager
// as component 1. The expected paths rely on that order, and a field's { "ref": "level" } on the
// object's id. The arguments are pasted without escaping, so each must be valid JSON by itself.
std::string LevelScene(const std::string& scriptType, const std::string& scriptFields, const std::string& task) {
  return R"({ "objects": [ { "id": "level", "name": "Level", "components": [
      { "type": ")" +
         scriptType + R"(", "fields": )" + scriptFields + R"( },
      { "type": "TaskManager", "fields": { "taskDetails": [ )" +
         task + R"( ] } } ] } ] })";
}

// Used where the task is not what the case breaks, so that the error list holds the script's error
// alone.
const char* kGoodTask =
    R"({ "Name": "coins", "ID": "collect_coins", "Description": "Collect 3 coins", "targetValue": 3 })";

TEST_P(LevelDataErrorTest, IsReportedWithFileAndPathAndLoadsNothing) {
  const BrokenCase c = GetParam();
  for (const char* script : {"Level_1", "Level_3"}) {
    SCOPED_TRACE(script);
    // A new world for each script type, so nothing loaded for the first can satisfy or upset the
    // checks for the second.
    TestWorld t;
    std::vector<std::string> errors;
    // The name given last is the one that the messages start with.
    EXPECT_FALSE(t.LoadScene(LevelScene(script, c.scriptFields, c.task), &errors, "levels/broken.json"));
    std::string expected = c.error;
    // Only the script errors carry the placeholder: "%s needs its" becomes "Level_3 needs its".
    // The task errors have none and are compared unchanged.
    if (auto at = expected.find("%s"); at != std::string::npos) expected.replace(at, 2, script);
    // Comparing the whole list also fails on an additional or repeated error.
    EXPECT_EQ(errors, std::vector<std::string>{expected});
    EXPECT_FALSE(t.Find("Level"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Broken, LevelDataErrorTest,
    ::testing::Values(
        BrokenCase{"unknown kind", R"({ "taskManager": { "ref": "level" } })",
                   R"({ "Name": "coins", "ID": "collect_coin", "targetValue": 3 })",
                   "levels/broken.json: /objects/0/components/1/fields/taskDetails/0/ID: unknown value "
                   "\"collect_coin\" of TaskKind (one of: break_items, collect_coins, destroy_opponent)"},
        BrokenCase{"kind not a text", R"({ "taskManager": { "ref": "level" } })", R"({ "ID": 7 })",
                   "levels/broken.json: /objects/0/components/1/fields/taskDetails/0/ID: unknown value 7 of "
                   "TaskKind (one of: break_items, collect_coins, destroy_opponent)"},
        BrokenCase{"no task manager", R"({ "reward": 100 })", kGoodTask,
                   "levels/broken.json: /objects/0/components/0/fields/taskManager: %s needs its \"taskManager\", "
                   "found none"},
        BrokenCase{"null task manager", R"({ "taskManager": null })", kGoodTask,
                   "levels/broken.json: /objects/0/components/0/fields/taskManager: %s needs its \"taskManager\", "
                   "found null"}),
    [](const auto& param_info) {
      // Test names may hold only letters, digits and underscores, so "kind not a text" becomes
      // "kind_not_a_text". Two rows with the same text would clash.
      std::string n = param_info.param.what;
      for (char& ch : n)
        if (ch == ' ') ch = '_';
      return n;
    });

// The counterpart of the broken cases: the same scene text with sound parts loads, so the errors
// above come from the broken part and not from LevelScene's frame.
TEST(LevelDataTest, AGoodLevelLoads) {
  TestWorld t;
  std::vector<std::string> errors;
  EXPECT_TRUE(t.LoadScene(LevelScene("Level_2", R"({ "taskManager": { "ref": "level" } })", kGoodTask), &errors));
  EXPECT_TRUE(errors.empty());
  EXPECT_TRUE(t.Find("Level"));
}

TEST(LevelDataTest, ABrokenLevelFileReachedThroughTheAssetTableStopsTheSceneWithItsOwnPath) {
  TestWorld t{rr::test::TestWorldOptions{.realAssets = false}};
  // Two mistakes in one file: the script has no task manager, and the task kind has an "s" too
  // many. A prefab has its components at the top, so its paths begin with /components, not
  // /objects/0.
  t.WriteAsset("prefabs/levels/stunts_level_2.json", R"({ "name": "Level2", "components": [
      { "type": "Level_2", "fields": { "reward": 100 } },
      { "type": "TaskManager", "fields": { "taskDetails": [ { "ID": "destroy_opponents" } ] } } ] })");
  t.WriteAsset("data/levels.json", R"({ "type": "AssetDataScriptable", "fields": { "assetData": [
      { "key": "stunts_level_2", "gobj": { "asset": "prefabs/levels/stunts_level_2.json" } } ] } })");
  std::vector<std::string> errors;
  // The scene names only the table, and the table names the level, so the error has to travel
  // through two references to stop the load.
  EXPECT_FALSE(t.LoadScene(R"({ "objects": [ { "name": "Assets", "components": [
      { "type": "AssetManager", "fields": { "assetDataScriptable": { "asset": "data/levels.json" } } } ] } ] })",
                           &errors));
  // The order is part of the check: first both errors of the prefab, then the table entry that
  // refers to it, then the scene field that refers to the table. Each line names the file in which
  // its own path is valid.
  EXPECT_EQ(errors, (std::vector<std::string>{
                        "prefabs/levels/stunts_level_2.json: /components/0/fields/taskManager: Level_2 needs its "
                        "\"taskManager\", found none",
                        "prefabs/levels/stunts_level_2.json: /components/1/fields/taskDetails/0/ID: unknown value "
                        "\"destroy_opponents\" of TaskKind (one of: break_items, collect_coins, destroy_opponent)",
                        "data/levels.json: /fields/assetData/0/gobj/asset: prefab "
                        "\"prefabs/levels/stunts_level_2.json\" has errors",
                        "test.json: /objects/0/components/0/fields/assetDataScriptable/asset: data file "
                        "\"data/levels.json\" has errors"}));
  EXPECT_FALSE(t.Find("Assets"));
}

}  // namespace
