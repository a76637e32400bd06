// The first level's script: the level sequence of Level with its task manager. It builds its
// objectives even without a level manager (it then shows nothing) and silences the crowd when
// the level is completed.
#pragma once

#include "gameplay/Level.hpp"

class Level_1 : public Level {
 public:
  rr::Ref<TaskManager> taskManager;

  void OnEnable() override;
  void OnDisable() override;
  void OnStart() override;

  void ShowCutscene() override;
  void SetLevelCompleted() override;
  void StartLevel() override;
  void ShowObjectives() override;

  static void Reflect(rr::TypeBuilder<Level_1>& t);
};
