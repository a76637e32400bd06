// The script of the levels with opponents (Level_2 … Level_5, which differ only in name): the
// level sequence of Level with its task manager and the level's opponent trucks. Its
// objectives need the level manager.
#pragma once

#include "gameplay/Level.hpp"

#include <vector>

class VehicleOpponentManager;

class OpponentLevel : public Level {
 public:
  rr::Ref<TaskManager> taskManager;
  std::vector<rr::Ref<VehicleOpponentManager>> opponentManager;

  void OnEnable() override;
  void OnDisable() override;
  void OnStart() override;

  void ShowCutscene() override;
  void SetLevelCompleted() override;
  void StartLevel() override;
  void ShowObjectives() override;

  static void Reflect(rr::TypeBuilder<OpponentLevel>& t);
};
