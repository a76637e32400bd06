#include "gameplay/Level_3.hpp"

#include "gameplay/TaskManager.hpp"
#include "platform/engine/Log.hpp"
#include "world/VehicleOpponentManager.hpp"

void Level_3::OnEnable() { AddTaskHook(taskManager.Get()); }

void Level_3::OnDisable() { RemoveTaskHook(taskManager.Get()); }

void Level_3::OnStart() { StartScript(); }

void Level_3::ShowCutscene() { Level::ShowCutscene(); }

void Level_3::SetLevelCompleted() {
  Level::SetLevelCompleted();
  rr::Log::Info("Level 1 specific completion logic.");
}

void Level_3::StartLevel() { Level::StartLevel(); }

void Level_3::ShowObjectives() {
  if (!BuildObjectives(taskManager.Get(), false)) return;
  Level::ShowObjectives();
}

void Level_3::Reflect(rr::TypeBuilder<Level_3>& t) {
  t.Base<Level>().Field("taskManager", &Level_3::taskManager).Field("opponentManager", &Level_3::opponentManager)
      .Required("taskManager");
}
