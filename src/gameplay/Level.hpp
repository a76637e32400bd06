// The base of the level scripts that every level's content carries. It holds the level's
// numbers (reward, bonus, hit limit, time), its objectives heading and its cutscene, and runs
// the level's sequence through the level manager: intro cutscene or straight to the
// objectives, the objectives panel, the level start when the panel closes, and completion,
// which pays reward plus bonus into "totalCash" on every call but shows its panel once.
//
// The start hook on the level manager's static OnObjectiveHides is bound to the script, so it
// never runs once the script is gone (the next gameplay scene's script adds its own).
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/SceneEvent.hpp"
#include "platform/engine/core/Statics.hpp"
#include "platform/engine/core/TypeRegistry.hpp"

#include <string>

class CutsceneManager;
class LevelManager;
class TaskManager;

class Level : public rr::Component {
 public:
  bool showCutScene = false;
  rr::Ref<CutsceneManager> cutsceneManager;
  int reward = 0;
  int bonus = 0;
  int maxHit = 0;
  float maxTime = 0;
  // The countdown of the "time attack" challenge, in seconds; 0: the challenge keeps maxTime.
  float timeAttackTime = 0;
  rr::Ref<LevelManager> levelManager;
  // The editor value is the heading; showing the objectives appends one line per task.
  std::string taskObjectives;
  static inline rr::StaticEvent<> OnLevelStart;
  bool is_levelCompleted = false;
  rr::SceneEvent OnLevelStartEvent;
  rr::SceneEvent OnLevelCompleteEvent;

  void OnStart() override;
  void OnDestroy() override;

  virtual void ShowCutscene();
  virtual void SetLevelCompleted();
  virtual void SetLevelFail();
  virtual void StartLevel();
  virtual void ShowObjectives();
  // The camera's field-of-view kick of the truck, for scene events.
  void FOVTransition();

  static void Reflect(rr::TypeBuilder<Level>& t);

 protected:
  // The start of a concrete script: find the level manager, hook StartLevel to the objectives
  // panel's closing, hand the cutscene manager the level manager, then the intro.
  void StartScript();
  void AddTaskHook(TaskManager* taskManager);
  void RemoveTaskHook(TaskManager* taskManager);
  // Hands the task manager the scene's task list, appends one line per task to the heading and
  // has the HUD list make its rows; `guarded` skips the HUD steps when the level manager or its
  // panel is missing, otherwise the objectives are not built without a level manager (false).
  bool BuildObjectives(TaskManager* taskManager, bool guarded);
};
