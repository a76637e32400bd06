/*
 * Runs a level's sequence from intro to payout by handing values and calls to the level manager.
 * StartScript hooks StartLevel to the hiding of the objectives panel, then plays the cutscene or
 * goes straight to ShowObjectives; closing that panel begins the level. Where a task hook was
 * added, finishing the tasks leads to SetLevelCompleted. The level manager may be missing, and the
 * steps that need it are then skipped.
 */
#include "gameplay/Level.hpp"

#include "ads/AdsManager.hpp"
#include "core/SaturatingAdd.hpp"
#include "core/SavedProgress.hpp"
#include "gameplay/CutsceneManager.hpp"
#include "gameplay/LevelManager.hpp"
#include "gameplay/TaskManager.hpp"
#include "gameplay/TaskUiManager.hpp"
#include "platform/engine/core/Log.hpp"
#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/core/World.hpp"
#include "vehicle/VehiclePlayer.hpp"

void Level::OnStart() { levelManager = rr::World::Current().FindObjectOfType<LevelManager>(); }

void Level::OnDestroy() { LevelManager::OnObjectiveHides.RemoveAllOf(this); }

void Level::StartScript() {
  // A derived script that overrides OnStart may not have run the base lookup, so it is done here
  // too.
  levelManager = rr::World::Current().FindObjectOfType<LevelManager>();
  // Hooked before the intro: without a cutscene the objectives open within this call, and closing
  // them must find the handler in place.
  LevelManager::OnObjectiveHides.Add(this, &Level::StartLevel);
  if (cutsceneManager) cutsceneManager->levelManager = levelManager;
  ShowCutscene();
}

void Level::AddTaskHook(TaskManager* taskManager) {
  if (taskManager) taskManager->OnAllTaskCompleted.Add(this, &Level::SetLevelCompleted);
}

void Level::RemoveTaskHook(TaskManager* taskManager) {
  if (taskManager) taskManager->OnAllTaskCompleted.Remove(this, &Level::SetLevelCompleted);
}

void Level::ShowCutscene() {
  if (showCutScene && cutsceneManager) {
    cutsceneManager->PlayCutscene();
    return;
  }
  // Without a cutscene to end, nothing would ever show the objectives: go straight to them.
  if (showCutScene)
    rr::Log::Warn("{}: the level has a cutscene but no cutscene manager; showing its objectives", Owner().Path());
  if (!levelManager) return;
  // The cutscene manager's end step runs even though no cutscene was played, and before the
  // objectives open.
  if (cutsceneManager) cutsceneManager->OnCutsceneEnd();
  ShowObjectives();
}

void Level::ShowObjectives() {
  if (AdsManager::Instance) AdsManager::Instance->ShowMrecWithFallback();
  if (!levelManager) return;
  // The level manager's panels, hit gauge and timer read these copies, so they are set before the
  // panel opens and before StartLevel takes maxTime.
  levelManager->reward = reward;
  levelManager->bonus = bonus;
  levelManager->maxHit = maxHit;
  // Time attack counts down from the level's own limit for it, where it has one.
  const bool timeAttack = levelManager->currentChallenge == "time attack" && timeAttackTime > 0;
  // With a timeAttackTime of 90 and a maxTime of 0, time attack gets 90 seconds; other challenges
  // get 0, which leaves the level timer off.
  levelManager->maxTime = timeAttack ? timeAttackTime : maxTime;
  levelManager->ShowObjectivesPanel(taskObjectives);
}

bool Level::BuildObjectives(TaskManager* taskManager, bool guarded) {
  if (!guarded && !levelManager) return false;
  if (levelManager && levelManager->gameplayPanel) levelManager->gameplayPanel->SetActive(true);
  // Works on a copy that is stored back at the end. The first task line follows the heading
  // directly, so a heading that should stand on its own line must end with a line break.
  std::string text = taskObjectives;
  if (taskManager) {
    taskManager->taskUiManager = rr::World::Current().FindObjectOfType<TaskUiManager>(true);
    for (const auto& task : taskManager->GetTasks()) {
      rr::Log::Info("- " + task->Description());
      text += "> " + task->Description() + "\n";
    }
  }
  if (levelManager && levelManager->taskUiHandler) levelManager->taskUiHandler->GenerateTasksUi();
  taskObjectives = text;
  return true;
}

void Level::StartLevel() {
  if (levelManager) {
    levelManager->StartLevel();
    if (levelManager->taskUiHandler) {
      levelManager->taskUiHandler->ShowHideTask();
      levelManager->taskUiHandler->SetAutoHideTask();
    }
  }
  // Code listeners are told before the scene's own event, and both come after the level manager
  // has started the run.
  OnLevelStart.Raise();
  OnLevelStartEvent.Invoke();
}

void Level::SetLevelCompleted() {
  // The payout and the level manager's unlock (written when its complete panel starts) reach
  // the saved file together: a full disk never keeps one without the other.
  SavedProgress::Batch batch;
  // Reward and bonus are added in 64 bits, as their sum may not fit an int.
  SavedProgress::SetInt("totalCash", SaturatingAdd(SavedProgress::GetInt("totalCash", 0), int64_t{reward} + bonus));
  if (is_levelCompleted) return;
  if (levelManager) levelManager->ShowLevelCompletePanel();
  else rr::Log::Info("levelManager is null");
  OnLevelCompleteEvent.Invoke();
  is_levelCompleted = true;
}

void Level::SetLevelFail() {
  // The courses' fail zones call this when the truck drops off.
  if (levelManager) levelManager->FailLevel(LevelFailReason::FellOff);
}

void Level::FOVTransition() {
  if (levelManager && levelManager->vehiclePlayer) levelManager->vehiclePlayer->TriggerFOVChange();
}

void Level::Reflect(rr::TypeBuilder<Level>& t) {
  t.Field("showCutScene", &Level::showCutScene)
      .Field("cutsceneManager", &Level::cutsceneManager)
      .Field("reward", &Level::reward)
      .Field("bonus", &Level::bonus)
      .Field("maxHit", &Level::maxHit)
      .Field("maxTime", &Level::maxTime)
      .Field("timeAttackTime", &Level::timeAttackTime)
      .Field("taskObjectives", &Level::taskObjectives)
      .Field("OnLevelStartEvent", &Level::OnLevelStartEvent)
      .Field("OnLevelCompleteEvent", &Level::OnLevelCompleteEvent)
      .Op("ShowCutscene", &Level::ShowCutscene)
      .Op("ShowObjectives", &Level::ShowObjectives)
      .Op("StartLevel", &Level::StartLevel)
      .Op("SetLevelCompleted", &Level::SetLevelCompleted)
      .Op("SetLevelFail", &Level::SetLevelFail)
      .Op("FOVTransition", &Level::FOVTransition);
}
