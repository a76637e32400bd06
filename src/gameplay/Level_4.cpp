#include "gameplay/Level_4.hpp"

#include "gameplay/TaskManager.hpp"
#include "platform/engine/Log.hpp"
#include "world/VehicleOpponentManager.hpp"

void Level_4::OnEnable() { AddTaskHook(taskManager.Get()); }

void Level_4::OnDisable() { RemoveTaskHook(taskManager.Get()); }

void Level_4::OnStart() { StartScript(); }

void Level_4::ShowCutscene() { Level::ShowCutscene(); }

void Level_4::SetLevelCompleted() {
  Level::SetLevelCompleted();
  rr::Log::Info("Level 1 specific completion logic.");
}

void Level_4::StartLevel() { Level::StartLevel(); }

void Level_4::ShowObjectives() {
  if (!BuildObjectives(taskManager.Get(), false)) return;
  Level::ShowObjectives();
}

void Level_4::Reflect(rr::TypeBuilder<Level_4>& t) {
  t.Base<Level>().Field("taskManager", &Level_4::taskManager).Field("opponentManager", &Level_4::opponentManager)
      .Required("taskManager");
}
