// The gameplay scene "game" and the five stunt levels as authored: every reference field of the
// level manager is wired to what it needs, the panels start hidden, each level loads into the
// scene with its script, tasks and numbers and can be completed by reporting its tasks, and
// each course can be driven from its start to its finish area along its route.
#include "core/SavedProgress.hpp"
#include "gameplay/AssetManager.hpp"
#include "gameplay/CutsceneManager.hpp"
#include "gameplay/Level.hpp"
#include "gameplay/LevelManager.hpp"
#include "gameplay/TaskManager.hpp"
#include "gameplay/TaskUiManager.hpp"
#include "menus/InstructionsPopupManager.hpp"
#include "menus/LevelsUiManager.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/motion/TweenAnimation.hpp"
#include "platform/engine/presentation/Camera.hpp"
#include "platform/engine/scene/SceneManager.hpp"
#include "platform/engine/scene/Template.hpp"
#include "platform/engine/ui/Button.hpp"
#include "platform/engine/ui/Image.hpp"
#include "platform/engine/ui/Text.hpp"
#include "platform/physics/RigidBody.hpp"
#include "platform/vehicle/AIDriver.hpp"
#include "platform/vehicle/FollowCamera.hpp"
#include "platform/vehicle/VehicleController.hpp"
#include "presentation/LoadingManager.hpp"
#include "presentation/TextEffects.hpp"
#include "support/TestWorld.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace {

using rr::test::TestWorld;

// Loads "game" in stunt mode with the level selected, as the level selection leaves it; the
// scene's hooks have not run yet.
void LoadGame(TestWorld& t, int level) {
  SavedProgress::SetString("modeSelected", "stunts");
  LevelsUiManager::levelNo = level;
  ASSERT_TRUE(t.world().Scenes().LoadNow("game"));
}

std::string ContentPath(int level) { return "LevelAssets/StuntsLevel" + std::to_string(level) + "(copy)"; }

bool IsLive(const rr::FieldInfo& f, const void* value) {
  return rr::ObjectTable::Resolve(f.type->getHandle(value)) != nullptr;
}

// Every reference the level manager holds, by reflection: a reference field must point at a
// live object or component, a template must be set, an array of references or templates must
// hold at least one entry and no empty one. Returns the names of the fields found unset.
std::vector<std::string> UnsetReferences(const LevelManager& lm, std::vector<std::string>& checked) {
  std::vector<std::string> unset;
  const rr::ComponentType* type = rr::TypeRegistry::Instance().Of<LevelManager>();
  for (const rr::FieldInfo& f : type->fields) {
    const void* value = f.Get(static_cast<const rr::Component*>(&lm));
    const rr::TypeDesc& d = *f.type;
    bool ok = true;
    switch (d.kind) {
      case rr::ValueKind::ObjectRef:
      case rr::ValueKind::ComponentRef: ok = IsLive(f, value); break;
      case rr::ValueKind::Template: ok = !static_cast<const rr::Template*>(value)->IsEmpty(); break;
      case rr::ValueKind::Asset: ok = d.getAsset(value) != nullptr; break;
      case rr::ValueKind::Array: {
        const rr::ValueKind e = d.element->kind;
        if (e != rr::ValueKind::ObjectRef && e != rr::ValueKind::ComponentRef && e != rr::ValueKind::Template) continue;
        const size_t n = d.size(value);
        ok = n > 0;
        for (size_t i = 0; i < n; ++i) {
          const void* item = d.at(const_cast<void*>(value), i);
          if (e == rr::ValueKind::Template) ok = ok && !static_cast<const rr::Template*>(item)->IsEmpty();
          else ok = ok && rr::ObjectTable::Resolve(d.element->getHandle(item)) != nullptr;
        }
        break;
      }
      default: continue;
    }
    checked.push_back(f.name);
    if (!ok) unset.push_back(f.name);
  }
  return unset;
}

TEST(GameSceneTest, EveryReferenceOfTheLevelManagerIsWired) {
  TestWorld t;
  LoadGame(t, 1);
  LevelManager* lm = LevelManager::instance.Get();
  ASSERT_NE(lm, nullptr);
  std::vector<std::string> checked;
  std::vector<std::string> unset = UnsetReferences(*lm, checked);
  // Fields that no operation of the level manager reads: the scene has no environment models
  // to switch between (a level's content brings its own course). The references taken at run
  // time (the truck, its body, controller and game component) are not authored; the next test
  // checks them once the scene has started.
  const std::vector<std::string> unread = {"stuntModeEnv", "freeModeEnv", "currentEnvironmentModel"};
  EXPECT_EQ(unset, unread);
  for (const char* name : {"vehicleCameraObj", "assetManager", "loadingPanel", "playerVehicle", "getPos", "CoinsCount",
                           "completePanel_Btn"})
    EXPECT_NE(std::find(checked.begin(), checked.end(), name), checked.end()) << name << " was not checked";
  EXPECT_THAT(t.log().Texts(rr::LogLevel::Warn), ::testing::IsEmpty());
  EXPECT_THAT(t.log().Texts(rr::LogLevel::Error), ::testing::IsEmpty());
}

TEST(GameSceneTest, WhatTheReferencesLeadToIsThere) {
  TestWorld t;
  LoadGame(t, 1);
  LevelManager& lm = *LevelManager::instance;

  // The follow camera and the engine camera it drives are one object, the one switched on and off.
  ASSERT_TRUE(lm.vehicleCamera);
  EXPECT_EQ(&lm.vehicleCamera->Owner(), lm.vehicleCameraObj.Get());
  EXPECT_NE(lm.vehicleCamera->DrivenCamera(), nullptr);

  // Six stunt levels in the asset table, and no seventh: the last level's next button goes to the menu.
  for (int n = 1; n <= 6; ++n) EXPECT_TRUE(lm.assetManager->HasKey("stunts_level_" + std::to_string(n))) << n;
  EXPECT_FALSE(lm.assetManager->HasKey("stunts_level_7"));

  // Animated and effect-carrying labels.
  EXPECT_NE(lm.alertImage->Owner().GetComponent<rr::TweenAnimation>(), nullptr);
  EXPECT_NE(lm.coinText->Owner().GetComponent<rr::TweenAnimation>(), nullptr);
  for (const auto& label : {lm.levelFailRewardText, lm.levelFailBonusRewardText, lm.levelFailTotalRewardText})
    EXPECT_NE(label->Owner().GetComponent<TextEffects>(), nullptr) << label->Owner().Path();
  EXPECT_TRUE(lm.loadingPanel->loadingFill);
  EXPECT_TRUE(lm.loadingPanel->loadingPercent);
  ASSERT_TRUE(lm.instructionsPopupManager->text);
  EXPECT_TRUE(lm.instructionsPopupManager->panelAnimator);

  // The task list's parts and its two status pictures (open, done).
  TaskUiManager& list = *lm.taskUiHandler;
  EXPECT_TRUE(list.taskBody && list.taskDropDownArrow && list.taskTitle && list.taskContainer);
  ASSERT_EQ(list.taskStatusSprites.size(), 2u);
  EXPECT_NE(list.taskStatusSprites[0].Get(), list.taskStatusSprites[1].Get());
  ASSERT_EQ(list.taskStatusSpritesSafe.size(), 2u);
  EXPECT_NE(list.taskStatusSpritesSafe[0].Get(), list.taskStatusSpritesSafe[1].Get());

  // Authored as the game starts them: panels and HUD hidden, the pop-up on so its own start
  // runs before its first message.
  for (rr::SceneObject* hidden :
       {lm.gameplayPanel.Get(), lm.objectivesPanel.Get(), lm.levelCompletePanel.Get(), lm.levelFailPanel.Get(),
        lm.levelTimerGobj.Get(), &lm.alertImage->Owner(), lm.completePanel_Btn.Get(), &lm.loadingPanel->Owner(),
        lm.loadingPaneldemo.Get(), &lm.SkipCutscene->Owner()})
    EXPECT_FALSE(hidden->ActiveSelf()) << hidden->Path();
  EXPECT_TRUE(lm.instructionsPopupManager->Owner().ActiveInHierarchy());
  EXPECT_EQ(lm.playerVehicle[0].Path(), "prefabs/trucks/truck_0.json");

  // Scene start: the truck is made switched off at the stunt spawn, turned to face down the
  // course (-z); the task rows are made from the row template with their picture and label.
  t.Step(2);
  ASSERT_TRUE(lm.currentPlayer);
  EXPECT_FALSE(lm.currentPlayer->ActiveSelf());
  EXPECT_TRUE(lm.truckController);
  EXPECT_TRUE(lm.TruckRb);
  EXPECT_NEAR(lm.currentPlayer->transform.Position().z, 0, 1e-4);
  EXPECT_LT(lm.currentPlayer->transform.Forward().z, -0.999f);

  // The level's intro flyover plays first: its camera outranks the follow camera, the truck
  // stays off, the skip button shows; its end (within 8 s, its slow motion included) shows the
  // objectives and hands the view back to the follow camera.
  rr::SceneObject* intro = t.Find(ContentPath(1) + "/Cutscene/Timeline");
  ASSERT_NE(intro, nullptr);
  EXPECT_TRUE(intro->ActiveSelf());
  EXPECT_EQ(rr::Camera::Main(), intro->FindChild("Camera")->GetComponent<rr::Camera>());
  EXPECT_TRUE(lm.SkipCutscene->Owner().ActiveSelf());
  EXPECT_FALSE(lm.objectivesPanel->ActiveSelf());
  t.Advance(8);
  EXPECT_FALSE(intro->ActiveSelf());
  EXPECT_FALSE(lm.SkipCutscene->Owner().ActiveSelf());
  EXPECT_TRUE(lm.objectivesPanel->ActiveSelf());
  EXPECT_FALSE(lm.currentPlayer->ActiveSelf());
  EXPECT_EQ(rr::Camera::Main(), lm.vehicleCamera->DrivenCamera());
  ASSERT_EQ(list.tasksUi.size(), 2u);
  for (const auto& row : list.tasksUi) {
    EXPECT_TRUE(row.taskStatusImage);
    EXPECT_TRUE(row.taskDetailsText);
    EXPECT_EQ(row.taskParent->Parent(), list.taskContainer.Get());
  }
  EXPECT_THAT(t.log().Texts(rr::LogLevel::Warn), ::testing::IsEmpty());

  // The objectives button starts the level: the truck comes on with its body, the camera follows it.
  ASSERT_TRUE(t.Click("Canvas/ObjectivesPanel/Window/StartButton"));
  EXPECT_FALSE(lm.objectivesPanel->ActiveSelf());
  EXPECT_TRUE(lm.currentPlayer->ActiveInHierarchy());
  EXPECT_TRUE(lm.currentRb);
  EXPECT_EQ(lm.vehicleCamera->target.Get(), lm.currentPlayer.Get());
  EXPECT_TRUE(lm.gameplayPanel->ActiveInHierarchy());
}

struct TaskCase {
  const char* kind;  // "break_items" or "collect_coins"
  const char* description;
  int target;
};

struct LevelCase {
  int level;
  const char* script;
  const char* heading;
  int reward, bonus, maxHit;
  float maxTime;
  std::vector<TaskCase> tasks;
};

void PrintTo(const LevelCase& c, std::ostream* os) { *os << "level " << c.level; }

const std::vector<LevelCase> kLevels = {
    {1,
     "Level_1",
     "Level 1: Warm-Up Run",
     500,
     100,
     5,
     60,
     {{"collect_coins", "Collect 5 coins", 5}, {"break_items", "Smash 3 crates", 3}}},
    {2, "Level_2", "Level 2: Canyon Hops", 750, 150, 4, 0, {{"break_items", "Smash 6 barrels", 6}}},
    {3, "Level_3", "Level 3: Corner Rush", 1000, 250, 3, 90, {{"collect_coins", "Collect 12 coins", 12}}},
    {4,
     "Level_4",
     "Level 4: Sky Steps",
     1250,
     300,
     3,
     0,
     {{"collect_coins", "Collect 8 coins", 8}, {"break_items", "Smash 4 crates", 4}}},
    {5,
     "Level_5",
     "Level 5: Grand Finale",
     1500,
     500,
     2,
     0,
     {{"break_items", "Smash 10 crates", 10}, {"collect_coins", "Collect 15 coins", 15}}},
};

class StuntLevelTest : public ::testing::TestWithParam<LevelCase> {};

TEST_P(StuntLevelTest, LoadsWithItsScriptTasksAndNumbersAndCompletesByItsTasks) {
  const LevelCase& c = GetParam();
  TestWorld t;
  LoadGame(t, c.level);
  t.Step(2);
  LevelManager& lm = *LevelManager::instance;

  rr::SceneObject* content = t.Find(ContentPath(c.level));
  ASSERT_NE(content, nullptr);
  const rr::ComponentType* scriptType = rr::TypeRegistry::Instance().Find(c.script);
  ASSERT_NE(scriptType, nullptr);
  auto* script = static_cast<Level*>(content->GetComponent(*scriptType));
  ASSERT_NE(script, nullptr);
  EXPECT_TRUE(script->showCutScene);
  EXPECT_TRUE(script->cutsceneManager);

  // The intro flyover plays first; its end shows the objectives.
  EXPECT_TRUE(script->cutsceneManager->isPlaying);
  EXPECT_FALSE(lm.objectivesPanel->ActiveSelf());
  t.Advance(8);
  EXPECT_FALSE(script->cutsceneManager->isPlaying);

  // The objectives panel shows the heading and one line per task; the numbers are copied.
  std::string text = std::string(c.heading) + "\n";
  for (const TaskCase& task : c.tasks) text += std::string("> ") + task.description + "\n";
  EXPECT_TRUE(lm.objectivesPanel->ActiveSelf());
  EXPECT_EQ(lm.objectivesText->text, text);
  EXPECT_EQ(lm.reward, c.reward);
  EXPECT_EQ(lm.bonus, c.bonus);
  EXPECT_EQ(lm.maxHit, c.maxHit);
  EXPECT_FLOAT_EQ(lm.maxTime, c.maxTime);
  EXPECT_EQ(lm.taskUiHandler->taskTitle->text, "Tasks: " + std::to_string(c.tasks.size()));

  TaskManager* tasks = content->GetComponent<TaskManager>();
  ASSERT_NE(tasks, nullptr);
  EXPECT_EQ(TaskManager::instance.Get(), tasks);
  ASSERT_EQ(tasks->GetTasks().size(), c.tasks.size());
  for (size_t i = 0; i < c.tasks.size(); ++i) {
    EXPECT_EQ(tasks->GetTasks()[i]->ID(), c.tasks[i].kind);
    EXPECT_EQ(tasks->GetTasks()[i]->TargetValue(), c.tasks[i].target);
    EXPECT_EQ(tasks->GetTasks()[i]->TriggeredValue(), 0);
  }
  EXPECT_THAT(t.log().Texts(rr::LogLevel::Warn), ::testing::IsEmpty());

  // Closing the objectives starts the level; the clock runs only where the level has a time.
  lm.HideObjectivesPanel();
  t.Step(1);
  EXPECT_EQ(lm.levelTimerGobj->ActiveSelf(), c.maxTime > 0);
  EXPECT_EQ(lm.can_startLevelTimer, c.maxTime > 0);

  // As many reports as the targets complete the level once and pay reward plus bonus.
  for (const TaskCase& task : c.tasks)
    for (int i = 0; i < task.target; ++i) tasks->TriggerTask(task.kind);
  EXPECT_TRUE(tasks->levelCompleted);
  EXPECT_TRUE(script->is_levelCompleted);
  EXPECT_EQ(SavedProgress::GetInt("totalCash"), c.reward + c.bonus);
  t.Advance(5.1);
  EXPECT_TRUE(lm.levelCompletePanel->ActiveSelf());
  EXPECT_THAT(t.log().Texts(rr::LogLevel::Error), ::testing::IsEmpty());
}

// Each course driven by the kit's route driver along the waypoints under its "Route": the truck
// clears every gap (it never drops into a pit), takes every coin and prop on its way, and the
// finish line completes the level, whose drag brings the truck to rest in the finish area.
TEST_P(StuntLevelTest, TheCourseCanBeDrivenFromTheStartToTheFinish) {
  const LevelCase& c = GetParam();
  TestWorld t;
  LoadGame(t, c.level);
  t.Step(2);
  t.Advance(8);  // the intro flyover
  LevelManager& lm = *LevelManager::instance;
  lm.HideObjectivesPanel();
  t.Step(1);

  rr::SceneObject* content = t.Find(ContentPath(c.level));
  ASSERT_NE(content, nullptr);
  rr::SceneObject* route = content->FindChild("Route");
  rr::SceneObject* finish = content->FindChild("FinishArea/FinishPoint");
  ASSERT_TRUE(route && finish);
  ASSERT_TRUE(lm.currentPlayer);
  auto* driver = lm.currentPlayer->AddComponent<rr::AIDriver>();
  for (size_t i = 0; i < route->transform.ChildCount(); ++i)
    driver->route.push_back(route->transform.Child(i)->transform.Position());
  ASSERT_GE(driver->route.size(), 2u);
  driver->cruiseSpeed = 72;

  // Every deck of every course is at 2 m below the start or higher; the pits reach the floor at -12 m.
  float lowest = 1e9f;
  int frames = 0;
  TaskManager* tasks = TaskManager::instance.Get();
  ASSERT_NE(tasks, nullptr);
  for (; frames < 120 * 50 && !tasks->levelCompleted; ++frames) {
    t.Step(1);
    lowest = std::min(lowest, lm.currentPlayer->transform.Position().y);
  }
  t.Step(25);
  const rr::Vec3 at = lm.currentPlayer->transform.Position();
  const rr::Vec3 goal = finish->transform.Position();
  SCOPED_TRACE(::testing::Message() << "level " << c.level << " ended at " << at.x << ", " << at.y << ", " << at.z
                                    << " after " << frames / 50.0 << " s");
  EXPECT_TRUE(tasks->levelCompleted);
  EXPECT_GT(lowest, -3.5f);
  EXPECT_LT(std::hypot(at.x - goal.x, at.z - goal.z), 10.0f);
  EXPECT_NEAR(at.y, goal.y, 1.0f);
  EXPECT_GT(lm.currentPlayer->transform.Up().y, 0.95f);  // on its wheels
}

INSTANTIATE_TEST_SUITE_P(Stunts, StuntLevelTest, ::testing::ValuesIn(kLevels),
                         [](const auto& param_info) { return "Level" + std::to_string(param_info.param.level); });

}  // namespace
