/*
 * Runs the base level sequence with a task manager attached. The task hook is added on enable and
 * removed on disable, so the two calls must stay paired, and OnStart starts the script.
 */
#include "gameplay/OpponentLevel.hpp"

#include "gameplay/TaskManager.hpp"
#include "platform/engine/core/Log.hpp"
#include "world/VehicleOpponentManager.hpp"

void OpponentLevel::OnEnable() { AddTaskHook(taskManager.Get()); }

void OpponentLevel::OnDisable() { RemoveTaskHook(taskManager.Get()); }

void OpponentLevel::OnStart() { StartScript(); }

void OpponentLevel::ShowCutscene() { Level::ShowCutscene(); }

void OpponentLevel::SetLevelCompleted() {
  Level::SetLevelCompleted();
  rr::Log::Info("Level 1 specific completion logic.");
}

void OpponentLevel::StartLevel() { Level::StartLevel(); }

void OpponentLevel::ShowObjectives() {
  // When the objectives cannot be built, the base step is skipped and nothing is shown.
  if (!BuildObjectives(taskManager.Get(), false)) return;
  Level::ShowObjectives();
}

void OpponentLevel::Reflect(rr::TypeBuilder<OpponentLevel>& t) {
  t.Base<Level>()
      .Field("taskManager", &OpponentLevel::taskManager)
      .Field("opponentManager", &OpponentLevel::opponentManager)
      .Required("taskManager");
}
