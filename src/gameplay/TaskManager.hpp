// The objectives of one level: the authored task list, the running tasks made from it, and the
// counting. Each report of a kind moves the first running task of that kind by one, writes its
// progress into the HUD's task list, and, when the task reaches its target, announces it in the
// instruction pop-up; when as many tasks are done as were authored, OnAllTaskCompleted is
// raised once. The running list is made when the component is created, so a level script that
// starts before it already finds the tasks to list in its objectives. A broken-item report
// raised by a prop's destruction counts that prop once, however often it is destroyed again;
// so does a destroyed-opponent report raised by a truck's destruction.
#pragma once

#include "gameplay/ITask.hpp"
#include "gameplay/TaskDetails.hpp"
#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/Event.hpp"
#include "platform/engine/core/TypeRegistry.hpp"

#include <memory>
#include <string>
#include <vector>

class TaskUiManager;

class TaskManager : public rr::Component {
 public:
  static inline rr::Ref<TaskManager> instance;
  rr::Ref<rr::SceneObject> enemyTruck;
  std::vector<TaskDetails> taskDetails;
  std::vector<std::unique_ptr<ITask>> iTasks;
  ITask* currentITasks = nullptr;  // the task of the last report; owned by iTasks
  int taskCompletedValue = 0;
  rr::Ref<TaskUiManager> taskUiManager;
  rr::Event<> OnAllTaskCompleted;
  bool levelCompleted = false;

  void OnCreate() override;
  void OnDestroy() override;

  // "break_items", "collect_coins" or "destroy_opponent"; any other text does nothing.
  void TriggerTask(std::string taskID);
  void BreakItem();
  void CollectCoin();
  void DestroyOpponentTruck();

  const std::vector<std::unique_ptr<ITask>>& GetTasks() const { return iTasks; }
  bool AreAllTasksCompleted() const;
  // The first authored task of that kind, or null.
  const TaskDetails* GetCurrentTaskDeatils(const std::string& taskId) const;
  // What the pop-up and the task list show when a task completes (with its colour markup).
  static std::string CompletedText(const ITask& task);

  static void Reflect(rr::TypeBuilder<TaskManager>& t);

 private:
  void Report(TaskKind kind);
  // False for a prop (or opponent truck) whose destruction has already counted for this kind:
  // its events come again with every later destruction sequence (each further hit), but it
  // breaks, or blows up, once.
  bool FirstReportOfProp(TaskKind kind);
  void Notify(const std::string& taskId, const std::string& text);
  void CheckForAllTasks();

  std::vector<rr::Handle> brokenProps_;         // the props already counted as broken items
  std::vector<rr::Handle> destroyedOpponents_;  // the trucks already counted as destroyed
};
