// The level selection's best times and medals: each button shows its level's saved best and
// the medal the medal table gives that time; a level without a best, or one the table does not
// list, shows none, and a redraw follows the saved bests.
#include "core/BestTimes.hpp"
#include "core/SavedProgress.hpp"
#include "menus/LevelsUiManager.hpp"
#include "platform/engine/ui/Image.hpp"
#include "platform/engine/ui/Text.hpp"
#include "support/TestWorld.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using rr::test::TestWorld;

constexpr int kButtons = 4;

class LevelBestTimesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Level 4 is not listed: it has no medals.
    t.WriteAsset("data/medals.json", R"({ "type": "LevelMedalTable", "fields": { "levels": [
        { "key": "stunts_level_1", "gold": 10, "silver": 20, "bronze": 30 },
        { "key": "stunts_level_2", "gold": 10, "silver": 20, "bronze": 30 },
        { "key": "stunts_level_3", "gold": 10, "silver": 20, "bronze": 30 },
        { "key": "stunts_level_1", "gold": 99, "silver": 99, "bronze": 99 } ] } })");
    std::string buttons, refs, labels, medals;
    for (int i = 1; i <= kButtons; ++i) {
      const std::string n = std::to_string(i), sep = i > 1 ? "," : "";
      buttons += sep + R"({ "id": "b)" + n + R"(", "name": "Level)" + n +
                 R"(", "components": [ { "type": "Button" } ], "children": [
            { "name": "Label" }, { "name": "Lock" }, { "name": "Completed" }, { "name": "Selected" },
            { "name": "Next" },
            { "name": "Medal", "active": false, "components": [ { "type": "Image" } ] },
            { "name": "BestTime", "active": false, "components": [ { "type": "Text" } ] } ] })";
      refs += sep + R"({ "ref": "b)" + n + R"(" })";
      labels += sep + R"({ "ref": "b)" + n + R"(", "path": "BestTime" })";
      medals += sep + R"({ "ref": "b)" + n + R"(", "path": "Medal" })";
    }
    std::vector<std::string> errors;
    ASSERT_TRUE(t.LoadScene(R"({ "objects": [ { "name": "Selection", "active": false, "components": [
        { "type": "LevelsUiManager", "fields": { "levelsButtonContainer": [)" +
                                refs + R"(], "bestTimeTexts": [)" + labels + R"(], "medalImages": [)" + medals +
                                R"(], "medalTable": { "asset": "data/medals.json" } } } ],
        "children": [ )" + buttons +
                                R"( ] } ] })",
                            &errors))
        << (errors.empty() ? "" : errors[0]);
    SavedProgress::SetString("modeSelected", "stunts");
    SavedProgress::SetInt("stunts_LevelNo", kButtons);
  }
  void Show() {
    t.Find("Selection")->SetActive(false);
    t.Find("Selection")->SetActive(true);
  }
  rr::SceneObject* Part(int level, const char* name) {
    return t.Find("Selection/Level" + std::to_string(level) + "/" + name);
  }
  TestWorld t{rr::test::TestWorldOptions{.realAssets = false}};
};

TEST_F(LevelBestTimesTest, EachButtonShowsItsBestAndTheMedalItEarns) {
  struct Case {
    int level;
    float best;  // 0: never completed
    const char* shown;
    bool medal;
    rr::Color colour;  // of the medal, when there is one
  };
  const rr::Color gold{1.0f, 0.82f, 0.4f, 1.0f}, silver{0.75f, 0.78f, 0.82f, 1.0f}, bronze{0.8f, 0.5f, 0.2f, 1.0f};
  const Case cases[] = {
      {1, 9.5f, "0:09.50", true, gold},  // the first record of a key counts
      {2, 25.0f, "0:25.00", true, bronze},
      {3, 0.0f, "", false, {}},
      {4, 12.0f, "0:12.00", false, {}},  // not in the table: no medal
  };
  for (const Case& c : cases)
    if (c.best > 0) BestTimes::Record(BestTimes::Key("stunts", c.level), c.best);
  Show();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    EXPECT_EQ(Part(c.level, "BestTime")->ActiveSelf(), c.best > 0);
    EXPECT_EQ(Part(c.level, "BestTime")->GetComponent<rr::Text>()->text, c.shown);
    EXPECT_EQ(Part(c.level, "Medal")->ActiveSelf(), c.medal);
    if (c.medal) {
      const rr::Color got = Part(c.level, "Medal")->GetComponent<rr::Image>()->color;
      EXPECT_FLOAT_EQ(got.r, c.colour.r);
      EXPECT_FLOAT_EQ(got.g, c.colour.g);
      EXPECT_FLOAT_EQ(got.b, c.colour.b);
    }
  }

  // A better run since: the next draw shows it and its better medal.
  BestTimes::Record(BestTimes::Key("stunts", 2), 15.0f);
  Show();
  EXPECT_EQ(Part(2, "BestTime")->GetComponent<rr::Text>()->text, "0:15.00");
  EXPECT_FLOAT_EQ(Part(2, "Medal")->GetComponent<rr::Image>()->color.r, silver.r);
  EXPECT_FLOAT_EQ(Part(2, "Medal")->GetComponent<rr::Image>()->color.g, silver.g);
}

// The time attack switch: on, it chooses the challenge and the buttons show its bests; off, the
// choice is removed and the normal bests come back. The label follows.
TEST_F(LevelBestTimesTest, TheTimeAttackSwitchChoosesTheChallengeAndItsBests) {
  BestTimes::Record(BestTimes::Key("stunts", 1), 19.0f);
  BestTimes::Record(BestTimes::Key("stunts", 2, "time attack"), 28.0f);
  rr::SceneObject* label = t.Create("TimeAttackLabel");
  rr::Text* caption = label->AddComponent<rr::Text>();
  LevelsUiManager* selection = t.Find("Selection")->GetComponent<LevelsUiManager>();
  selection->timeAttackText = caption;
  Show();
  EXPECT_EQ(caption->text, "TIME ATTACK: OFF");
  auto shown = [&](int level) { return Part(level, "BestTime")->GetComponent<rr::Text>()->text; };
  EXPECT_EQ(shown(1), "0:19.00");
  EXPECT_EQ(shown(2), "");

  selection->ToggleTimeAttack();
  EXPECT_EQ(SavedProgress::GetString("challengeSelected"), "time attack");
  EXPECT_EQ(caption->text, "TIME ATTACK: ON");
  EXPECT_EQ(shown(1), "");
  EXPECT_EQ(shown(2), "0:28.00");

  selection->ToggleTimeAttack();
  EXPECT_FALSE(SavedProgress::HasKey("challengeSelected"));
  EXPECT_EQ(caption->text, "TIME ATTACK: OFF");
  EXPECT_EQ(shown(1), "0:19.00");
  // Another challenge saved some other way counts as off; the switch turns time attack on.
  SavedProgress::SetString("challengeSelected", "parking");
  Show();
  EXPECT_EQ(caption->text, "TIME ATTACK: OFF");
  selection->ToggleTimeAttack();
  EXPECT_EQ(SavedProgress::GetString("challengeSelected"), "time attack");
}

}  // namespace
