#include "gameplay/Level_2.hpp"

#include "gameplay/TaskManager.hpp"
#include "platform/engine/Log.hpp"
#include "world/VehicleOpponentManager.hpp"

void Level_2::OnEnable() { AddTaskHook(taskManager.Get()); }

void Level_2::OnDisable() { RemoveTaskHook(taskManager.Get()); }

void Level_2::OnStart() { StartScript(); }

void Level_2::ShowCutscene() { Level::ShowCutscene(); }

void Level_2::SetLevelCompleted() {
  Level::SetLevelCompleted();
  rr::Log::Info("Level 1 specific completion logic.");
}

void Level_2::StartLevel() { Level::StartLevel(); }

void Level_2::ShowObjectives() {
  if (!BuildObjectives(taskManager.Get(), false)) return;
  Level::ShowObjectives();
}

void Level_2::Reflect(rr::TypeBuilder<Level_2>& t) {
  t.Base<Level>().Field("taskManager", &Level_2::taskManager).Field("opponentManager", &Level_2::opponentManager)
      .Required("taskManager");
}
