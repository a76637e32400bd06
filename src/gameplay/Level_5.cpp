#include "gameplay/Level_5.hpp"

#include "gameplay/TaskManager.hpp"
#include "platform/engine/Log.hpp"
#include "world/VehicleOpponentManager.hpp"

void Level_5::OnEnable() { AddTaskHook(taskManager.Get()); }

void Level_5::OnDisable() { RemoveTaskHook(taskManager.Get()); }

void Level_5::OnStart() { StartScript(); }

void Level_5::ShowCutscene() { Level::ShowCutscene(); }

void Level_5::SetLevelCompleted() {
  Level::SetLevelCompleted();
  rr::Log::Info("Level 1 specific completion logic.");
}

void Level_5::StartLevel() { Level::StartLevel(); }

void Level_5::ShowObjectives() {
  if (!BuildObjectives(taskManager.Get(), false)) return;
  Level::ShowObjectives();
}

void Level_5::Reflect(rr::TypeBuilder<Level_5>& t) {
  t.Base<Level>().Field("taskManager", &Level_5::taskManager).Field("opponentManager", &Level_5::opponentManager)
      .Required("taskManager");
}
