// The level scripts' sequence: intro without cutscene, objectives text and task rows, the
// level start on the objectives panel's closing, completion and its payment, and the scripts'
// hooks (a destroyed script's start hook never runs).
#include "LevelRig.hpp"

#include "core/SavedProgress.hpp"
#include "gameplay/CutsceneManager.hpp"
#include "gameplay/Level_1.hpp"
#include "gameplay/Level_2.hpp"
#include "gameplay/TaskManager.hpp"
#include "gameplay/TaskUiManager.hpp"
#include "platform/engine/motion/TimelinePlayer.hpp"
#include "platform/engine/scene/Template.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using rr::test::CountEvents;
using rr::test::LevelRig;
using rr::test::TestWorld;

// Ends with a line break because the task lines are appended directly to it.
const char* kHeading = "Goals\n";

// A level's content built in code: the script of type L, its task manager (two tasks) and its
// cutscene manager; switched on once wired, as content created from a template would be.
template <class L>
struct Content {
  // Reward and bonus make each completion worth 100 + 50 = 150, the sum that the payment checks
  // build on.
  explicit Content(TestWorld& t, bool showCutScene = false) {
    root = t.Create("Level");
    root->SetActive(false);
    tasks = t.Create("Tasks", root)->AddComponent<TaskManager>();
    // Two coins and one crate: it takes three task calls to finish the level.
    tasks->taskDetails = {{"coins", TaskKind::CollectCoins, "Collect 2 coins", 2, 0, false},
                          {"crates", TaskKind::BreakItems, "Break 1 crate", 1, 0, false}};
    cutscene = t.Create("Cutscene", root)->AddComponent<CutsceneManager>();
    script = root->AddComponent<L>();
    script->taskManager = tasks;
    script->cutsceneManager = cutscene;
    script->showCutScene = showCutScene;
    script->taskObjectives = kHeading;
    script->reward = 100;
    script->bonus = 50;
    script->maxTime = 0;
  }
  // Kept apart from the constructor so that a test can still change fields or add listeners before
  // the script's hooks run.
  void SwitchOn() { root->SetActive(true); }

  // Plain pointers to objects of the world: a Content that goes out of scope removes nothing, and
  // a test that wants the level gone must destroy root itself.
  rr::SceneObject* root = nullptr;
  TaskManager* tasks = nullptr;
  CutsceneManager* cutscene = nullptr;
  L* script = nullptr;
};

// The HUD's task list with a two-child row template.
TaskUiManager* AddTaskList(TestWorld& t, rr::SceneObject* hud) {
  rr::SceneObject* row = t.Create("RowTemplate");
  t.Create("Status", row)->AddComponent<rr::Image>();
  t.Create("Text", row)->AddComponent<rr::Text>();
  row->SetActive(false);
  TaskUiManager* list = t.Create("TaskList", hud)->AddComponent<TaskUiManager>();
  list->taskPrefab = rr::Template::FromObject(row);
  list->taskContainer = t.Create("Rows", &list->Owner());
  return list;
}

class LevelScriptTest : public ::testing::Test {
 protected:
  // The task list is handed to the manager before any test calls Start(), so the level finds it at
  // the scene start.
  LevelScriptTest() { rig.lm->taskUiHandler = list = AddTaskList(t, rig.hud); }

  TestWorld t;
  LevelRig rig{t};
  TaskUiManager* list = nullptr;
};

TEST_F(LevelScriptTest, LevelWithoutCutsceneEndsItOnceThenShowsTheObjectivesAndStartsOnTheirClosing) {
  Content<Level_1> level(t);
  std::vector<bool> objectivesShownAtEnd;
  // Notes at each end of the cutscene whether the objectives were already showing. A single
  // "false" therefore proves two things: it ended once, and it ended before the panel came up.
  level.cutscene->SubscribeToEnd([&] { objectivesShownAtEnd.push_back(rig.objectives->ActiveSelf()); });
  int starts = 0;
  Level::OnLevelStart.Add([&] { ++starts; });
  level.SwitchOn();
  rig.Start();

  EXPECT_EQ(objectivesShownAtEnd, std::vector<bool>{false});  // once, before the objectives
  EXPECT_TRUE(rig.objectives->ActiveSelf());
  // The script's heading, then for each task "> ", its description and a line break, in the order
  // of taskDetails.
  EXPECT_EQ(rig.objectivesText->text, "Goals\n> Collect 2 coins\n> Break 1 crate\n");
  EXPECT_TRUE(t.log().Contains("- Collect 2 coins"));
  EXPECT_EQ(rig.lm->reward, 100);
  EXPECT_EQ(rig.lm->bonus, 50);
  EXPECT_EQ(level.tasks->taskUiManager, list);
  EXPECT_EQ(list->tasksUi.size(), 2u);
  EXPECT_EQ(starts, 0);

  // Closing the panel is what starts the level: the start event, still at 0 before this call, is
  // raised within it, and the HUD and the task list come up.
  rig.lm->HideObjectivesPanel();
  EXPECT_FALSE(rig.objectives->ActiveSelf());
  EXPECT_EQ(rig.objectivesText->text, "");
  EXPECT_EQ(starts, 1);
  EXPECT_TRUE(rig.hud->ActiveSelf());
  EXPECT_EQ(list->taskVisibilty, 1);
}

TEST_F(LevelScriptTest, CompletingEveryTaskPaysAndShowsTheCompletePanel) {
  // With no progress saved, level 1 is the next in order (0 + 1), so completing it raises the
  // saved level to 1.
  rig.lm->currentLevelIndex = 1;
  Content<Level_2> level(t);
  level.SwitchOn();
  rig.Start();
  rig.lm->HideObjectivesPanel();

  // One coin of two and the only crate leave the coin task open, so nothing is paid yet. The
  // second coin finishes the last task, and the payment of 150 is made within that same call.
  level.tasks->CollectCoin();
  level.tasks->BreakItem();
  EXPECT_EQ(SavedProgress::GetInt("totalCash"), 0);
  level.tasks->CollectCoin();
  EXPECT_EQ(SavedProgress::GetInt("totalCash"), 150);
  EXPECT_EQ(SavedProgress::GetInt("stunts_LevelNo"), 1);
  EXPECT_TRUE(level.script->is_levelCompleted);
  EXPECT_TRUE(t.log().Contains("Level 1 specific completion logic."));
  t.Advance(5.1);
  EXPECT_TRUE(rig.completePanel->ActiveSelf());
}

// The time attack challenge counts down from the level's own limit for it; other runs, and a
// level without such a limit, keep the level's clock.
TEST(LevelTimeAttackTest, TheChallengeTakesTheLevelsTimeAttackLimit) {
  struct Case {
    const char* challenge;
    float timeAttackTime, maxTime;
  };
  // With a limit of 35 the time attack takes 35 and the other challenges keep 60. A limit of 0
  // counts as none, so even the time attack keeps 60.
  for (const Case& c : {Case{"time attack", 35, 35}, Case{"", 35, 60}, Case{"normal", 35, 60}, Case{"time attack", 0, 60}}) {
    TestWorld t;
    LevelRig rig(t);
    rig.lm->currentChallenge = c.challenge;
    Content<Level_1> level(t);
    // Both limits are set before the level is switched on, since the manager takes its time from
    // the script during the first frame.
    level.script->maxTime = 60;
    level.script->timeAttackTime = c.timeAttackTime;
    level.SwitchOn();
    rig.Start();
    EXPECT_EQ(rig.lm->maxTime, c.maxTime) << c.challenge << " " << c.timeAttackTime;
  }
}

// ShowObjectives appends to the script's own taskObjectives and does not start again from the
// heading, so a second call doubles the two task lines and adds two more rows to the list. Whoever
// shows the objectives must therefore do it once per level.
TEST_F(LevelScriptTest, ObjectivesShownTwiceAppendTheTaskLinesAgain) {
  Content<Level_1> level(t);
  level.SwitchOn();
  rig.Start();
  level.script->ShowObjectives();
  EXPECT_EQ(rig.objectivesText->text,
            "Goals\n> Collect 2 coins\n> Break 1 crate\n> Collect 2 coins\n> Break 1 crate\n");
  EXPECT_EQ(level.script->taskObjectives, rig.objectivesText->text);
  EXPECT_EQ(list->tasksUi.size(), 4u);
}

// Payment is made per call, the panel and the events once per level: 1000 + 2 * 150 = 1300, with
// one complete event and one analytics record.
TEST_F(LevelScriptTest, CompletedTwicePaysTwiceButShowsOnePanelAndOneEvent) {
  SavedProgress::SetInt("totalCash", 1000);
  Content<Level_1> level(t);
  int completeEvents = 0;
  level.script->OnLevelCompleteEvent.AddListener([&] { ++completeEvents; });
  level.SwitchOn();
  rig.Start();
  level.script->SetLevelCompleted();
  level.script->SetLevelCompleted();
  EXPECT_EQ(SavedProgress::GetInt("totalCash"), 1300);
  EXPECT_EQ(completeEvents, 1);
  EXPECT_EQ(CountEvents(t, "Complete Level0"), 1);
}

// The start event comes by way of the level script's hook on the manager. Once the script is
// destroyed, closing the panel must neither raise it nor start the clock or show the task list.
TEST_F(LevelScriptTest, ADestroyedScriptsStartHookNeverRuns) {
  int starts = 0;
  Level::OnLevelStart.Add([&] { ++starts; });
  {
    Content<Level_1> gone(t);
    gone.SwitchOn();
    rig.Start();
    t.world().Destroy(gone.root);
    // Gives the destruction a frame to take effect before the panel is closed.
    t.Step(1);
  }
  // Set on the manager directly: with a limit in place, a hook that had survived would start the
  // clock and be noticed.
  rig.lm->maxTime = 30;
  rig.lm->HideObjectivesPanel();
  EXPECT_EQ(starts, 0);
  EXPECT_FALSE(rig.lm->can_startLevelTimer);
  EXPECT_EQ(list->taskVisibilty, 0);

  // The same manager then serves a new level. The count goes to 1, so the new script's hook ran
  // once and the old one still did not.
  Content<Level_1> next(t);
  next.script->maxTime = 30;
  next.SwitchOn();
  t.Step(1);
  rig.lm->HideObjectivesPanel();
  EXPECT_EQ(starts, 1);
  EXPECT_TRUE(rig.lm->can_startLevelTimer);
  EXPECT_EQ(list->taskVisibilty, 1);
}

TEST_F(LevelScriptTest, ALevelWithACutscenePlaysItAndLeavesTheObjectivesToItsEnd) {
  Content<Level_1> level(t, true);
  int ends = 0;
  level.cutscene->SubscribeToEnd([&] { ++ends; });
  level.SwitchOn();
  rig.Start();
  EXPECT_EQ(ends, 0);
  EXPECT_FALSE(rig.objectives->ActiveSelf());
  // Content never sets this link; the cutscene manager has it once the intro has run.
  EXPECT_EQ(level.cutscene->levelManager, rig.lm);
}

// The cutscene's end shows the objectives once, however it ends: its text and the task list
// hold each of the two tasks once.
TEST(LevelCutsceneEndTest, TheObjectivesComeOnceHoweverTheCutsceneEnds) {
  struct Case {
    const char* name;
    // Seconds into the ten-second intro.
    double skipAt;  // < 0: no skip
    bool stopNotice;
    bool secondSkip;
  };
  const Case cases[] = {
      {"played to its end", -1, false, false},
      {"skip 0.1 s before the end", 9.9, false, false},
      {"skip then the stop notification", 4, true, false},
      {"double skip", 4, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWorld t;
    LevelRig rig{t};
    TaskUiManager* list = AddTaskList(t, rig.hud);
    rig.lm->taskUiHandler = list;
    Content<Level_1> level(t, true);
    rr::TimelinePlayer* player = t.Create("Timeline")->AddComponent<rr::TimelinePlayer>();
    auto intro = std::make_shared<rr::TimelineAsset>();
    intro->duration = 10;
    player->timeline = rr::AssetRef<rr::TimelineAsset>(intro, "data/intro.json");
    level.cutscene->playableDirector = player;
    // The objectives are wired to the cutscene's end as a level's data would do it. Since
    // ShowObjectives appends on each call, an end raised twice would show as repeated lines and
    // rows. The cast gives the listener the base class that the method pointer names.
    level.cutscene->OnEndCutsceneEvent.AddListener(static_cast<Level*>(level.script), &Level::ShowObjectives);
    level.SwitchOn();
    rig.Start();
    EXPECT_TRUE(level.cutscene->isPlaying);
    if (c.skipAt >= 0) {
      t.Advance(c.skipAt);
      level.cutscene->CutsceneSkipwithAds();
      // Raises the player's stop notification by hand after the skip has already ended the
      // cutscene; it must not count as a second end.
      if (c.stopNotice) player->stopped.Raise(*player);
      if (c.secondSkip) level.cutscene->CutsceneSkipwithAds();
    }
    // Runs well past the intro's ten seconds, so that an end still to come after a skip would have
    // happened before the checks.
    t.Advance(15);
    EXPECT_TRUE(rig.objectives->ActiveSelf());
    EXPECT_EQ(rig.objectivesText->text, "Goals\n> Collect 2 coins\n> Break 1 crate\n");
    EXPECT_EQ(list->tasksUi.size(), 2u);
  }
}

// A level flagged to open with a cutscene that has no cutscene manager: nothing would end a
// cutscene, so the objectives come at once, with a warning.
template <class L>
void CutsceneFlagWithoutManagerShowsTheObjectives() {
  TestWorld t;
  LevelRig rig{t};
  Content<L> level(t, true);
  // Only the script's link is cleared; the cutscene manager still exists in the content but is not
  // picked up from there.
  level.script->cutsceneManager = nullptr;
  level.SwitchOn();
  rig.Start();
  EXPECT_TRUE(rig.objectives->ActiveSelf());
  EXPECT_EQ(rig.objectivesText->text, "Goals\n> Collect 2 coins\n> Break 1 crate\n");
  EXPECT_EQ(rig.lm->reward, 100);
  EXPECT_EQ(t.log().Count("Level: the level has a cutscene but no cutscene manager; showing its objectives"), 1);
}

TEST(LevelScriptAloneTest, ACutsceneFlagWithoutACutsceneManagerShowsTheObjectivesWithAWarning) {
  {
    SCOPED_TRACE("Level_1");
    CutsceneFlagWithoutManagerShowsTheObjectives<Level_1>();
  }
  {
    SCOPED_TRACE("Level_2");
    CutsceneFlagWithoutManagerShowsTheObjectives<Level_2>();
  }
}

// With no level manager in the world, ShowObjectives still builds the text in Level_1, while
// Level_2 leaves its heading as it was.
TEST(LevelScriptAloneTest, WithoutALevelManagerTheFirstLevelBuildsItsObjectivesAndTheOthersDoNot) {
  TestWorld t;
  Content<Level_1> first(t);
  Content<Level_2> second(t);
  first.SwitchOn();
  second.SwitchOn();
  t.Step(1);  // without a level manager the intro does nothing
  EXPECT_EQ(first.script->taskObjectives, kHeading);
  first.script->ShowObjectives();
  second.script->ShowObjectives();
  EXPECT_EQ(first.script->taskObjectives, "Goals\n> Collect 2 coins\n> Break 1 crate\n");
  EXPECT_EQ(second.script->taskObjectives, kHeading);

  // The payment does not depend on the level manager: 100 + 50 is saved all the same, and the
  // missing manager is only logged.
  first.script->SetLevelCompleted();
  EXPECT_EQ(SavedProgress::GetInt("totalCash"), 150);
  EXPECT_TRUE(t.log().Contains("levelManager is null"));
}

// The manager created last takes over the instance. Destroying the earlier one must leave it
// alone, or the scene would lose a manager that is still running; only the end of b clears it.
TEST(LevelManagerTest, InstanceIsClearedOnlyByItsOwnManager) {
  TestWorld t;
  rr::SceneObject* a = t.Create("A");
  a->AddComponent<LevelManager>();
  LevelManager* b = t.Create("B")->AddComponent<LevelManager>();
  EXPECT_EQ(LevelManager::instance, b);
  t.world().Destroy(a);
  t.Step(1);
  EXPECT_EQ(LevelManager::instance, b);
  t.world().Destroy(&b->Owner());
  t.Step(1);
  EXPECT_FALSE(LevelManager::instance);
}

TEST(LevelManagerTest, SceneEventsRaiseTheStaticEventsAndSwitchTheEnemyOn) {
  TestWorld t;
  LevelRig rig{t};
  int coins = 0, items = 0;
  LevelManager::OnCollectCoin.Add([&] { ++coins; });
  LevelManager::OnBreakItem.Add([&] { ++items; });
  rig.lm->CollectCoin();
  rig.lm->CollectCoin();
  rig.lm->BreakItem();
  EXPECT_EQ(coins, 2);
  EXPECT_EQ(items, 1);

  rr::SceneObject* enemy = t.Create("Enemy");
  enemy->SetActive(false);
  // The task manager is looked up when the call is made: without one the call does nothing, and
  // one created later is found without being set on the level manager.
  rig.lm->EnemyOn();  // no task manager yet
  EXPECT_FALSE(enemy->ActiveSelf());
  TaskManager* tasks = t.Create("Tasks")->AddComponent<TaskManager>();
  tasks->enemyTruck = enemy;
  rig.lm->EnemyOn();
  EXPECT_TRUE(enemy->ActiveSelf());
}

}  // namespace
