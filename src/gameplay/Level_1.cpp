/*
 * Adds its task hook on enable and removes it on disable, and otherwise runs the base level
 * sequence with two additions.
 */
#include "gameplay/Level_1.hpp"

#include "audio/AudioManager.hpp"
#include "gameplay/TaskManager.hpp"

void Level_1::OnEnable() { AddTaskHook(taskManager.Get()); }

void Level_1::OnDisable() { RemoveTaskHook(taskManager.Get()); }

void Level_1::OnStart() { StartScript(); }

void Level_1::ShowCutscene() { Level::ShowCutscene(); }

// Without an audio manager the level still completes.
void Level_1::SetLevelCompleted() {
  Level::SetLevelCompleted();
  if (AudioManager::instance) AudioManager::instance->StopAllCrowdSounds();
}

void Level_1::StartLevel() { Level::StartLevel(); }

// Building comes first, so the base call runs with the objectives already built.
void Level_1::ShowObjectives() {
  BuildObjectives(taskManager.Get(), true);
  Level::ShowObjectives();
}

void Level_1::Reflect(rr::TypeBuilder<Level_1>& t) {
  t.Base<Level>().Field("taskManager", &Level_1::taskManager).Required("taskManager");
}
