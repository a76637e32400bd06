/*
 * Counts progress on the level's tasks and announces it. OnCreate builds a running item from each
 * authored entry; the reporting methods then lead to Report, which filters repeated props, raises
 * the count, sends the progress text and marks the task done at its target. CheckForAllTasks
 * raises the completion event once enough tasks are done.
 */
#include "gameplay/TaskManager.hpp"

#include "audio/AudioManager.hpp"
#include "core/TextFormat.hpp"
#include "gameplay/LevelManager.hpp"
#include "gameplay/TaskItem.hpp"
#include "gameplay/TaskUiManager.hpp"
#include "menus/InstructionsPopupManager.hpp"
#include "platform/engine/core/SceneObject.hpp"
#include "world/DestructionEffect.hpp"

#include <algorithm>

namespace {

// The progress line of a kind, with the count reached and the target.
std::string ProgressText(TaskKind kind, int triggered, int target) {
  switch (kind) {
    case TaskKind::BreakItems:
      return TextFormat::Format("<color=yellow>{0}/{1}<color=white>- items breaked </color>", {triggered, target});
    case TaskKind::CollectCoins:
      return TextFormat::Format("<color=yellow>{0}/{1}<color=white>- coins collected </color>", {triggered, target});
    case TaskKind::DestroyOpponent:
      return TextFormat::Format("<color=yellow>{0}/{1}<color=white>- enemy expolded </color>", {triggered, target});
  }
  return {};
}

}  // namespace

void TaskManager::OnCreate() {
  instance = this;
  iTasks.clear();
  for (const TaskDetails& d : taskDetails)
    iTasks.push_back(std::make_unique<TaskItem>(TaskKindText(d.ID), d.Name, d.Description, d.targetValue,
                                                d.taskTriggered, d.IsCompleted));
}

void TaskManager::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void TaskManager::TriggerTask(std::string taskID) {
  // Text that names no kind is dropped without a message.
  if (auto kind = ParseTaskKind(taskID)) Report(*kind);
}

void TaskManager::BreakItem() { Report(TaskKind::BreakItems); }

void TaskManager::CollectCoin() { Report(TaskKind::CollectCoins); }

void TaskManager::DestroyOpponentTruck() { Report(TaskKind::DestroyOpponent); }

bool TaskManager::AreAllTasksCompleted() const {
  // With no tasks at all the answer is true.
  for (const auto& t : iTasks)
    if (!t->IsCompleted()) return false;
  return true;
}

const TaskDetails* TaskManager::GetCurrentTaskDeatils(const std::string& taskId) const {
  // The pointer leads into taskDetails, so it must not be kept across changes to that vector.
  for (const TaskDetails& d : taskDetails)
    if (TaskKindText(d.ID) == taskId) return &d;
  return nullptr;
}

bool TaskManager::FirstReportOfProp(TaskKind kind) {
  const DestructionEffect* prop = DestructionEffect::Raising();
  if (!prop) return true;  // not reported by a prop's destruction
  // Each kind has its own list, so one prop can count once as a broken item and once as an
  // opponent.
  std::vector<rr::Handle>& seen = kind == TaskKind::BreakItems ? brokenProps_ : destroyedOpponents_;
  const rr::Handle h = prop->GetHandle();
  if (std::find(seen.begin(), seen.end(), h) != seen.end()) return false;
  seen.push_back(h);
  return true;
}

void TaskManager::Report(TaskKind kind) {
  // Coins skip this filter, so each CollectCoin call counts.
  if ((kind == TaskKind::BreakItems || kind == TaskKind::DestroyOpponent) && !FirstReportOfProp(kind)) return;
  const std::string id = TaskKindText(kind);
  ITask* task = nullptr;
  for (const auto& t : iTasks)
    if (t->ID() == id) {
      task = t.get();
      break;
    }
  // A kind this level has no task for counts nothing.
  if (!task) return;
  currentITasks = task;

  // The count keeps rising after completion; only the notices and the completion steps below stop.
  task->TriggeredValue(task->TriggeredValue() + 1);
  for (TaskDetails& d : taskDetails)
    if (d.ID == kind) {
      d.taskTriggered = task->TriggeredValue();
      break;
    }
  if (task->IsCompleted()) return;

  Notify(id, ProgressText(kind, task->TriggeredValue(), task->TargetValue()));
  // From 0 with a target of 3, the first two reports end here and the third goes on. A target of 0
  // is met by the first report.
  if (task->TriggeredValue() < task->TargetValue()) return;

  // Marked before the popup and the event, so a report raised by either finds the task done and
  // cannot complete it twice.
  task->IsCompleted(true);
  ++taskCompletedValue;
  const std::string text = CompletedText(*task);
  if (LevelManager::instance) {
    if (auto popup = LevelManager::instance->instructionsPopupManager) {
      popup->Owner().SetActive(true);
      popup->ShowInstructions(text);
    }
  }
  Notify(id, text);
  CheckForAllTasks();
  // Sent again so that the completed text is written last, even if a listener of the event changed
  // the line.
  Notify(id, text);
}

std::string TaskManager::CompletedText(const ITask& task) {
  return "<color=green>Task Completed:<color=white> " + task.Description();
}

void TaskManager::Notify(const std::string& taskId, const std::string& text) {
  if (taskUiManager) taskUiManager->UpdateTaskUI(taskId, text);
}

void TaskManager::CheckForAllTasks() {
  // Each kind should appear once in taskDetails: Report picks the first item of a kind, so a
  // second one would never complete and this count would stay short.
  if (levelCompleted || taskCompletedValue < static_cast<int>(taskDetails.size())) return;
  // Set before the event, so a listener that reports another task cannot raise it again.
  levelCompleted = true;
  OnAllTaskCompleted.Raise();
  if (AudioManager::instance) AudioManager::instance->StopAllCrowdSounds();
}

void TaskManager::Reflect(rr::TypeBuilder<TaskManager>& t) {
  t.Field("enemyTruck", &TaskManager::enemyTruck)
      .Field("taskDetails", &TaskManager::taskDetails)
      .Op("TriggerTask", &TaskManager::TriggerTask)
      .Op("BreakItem", &TaskManager::BreakItem)
      .Op("CollectCoin", &TaskManager::CollectCoin)
      .Op("DestroyOpponentTruck", &TaskManager::DestroyOpponentTruck);
}
