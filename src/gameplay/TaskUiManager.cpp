/*
 * Builds and refreshes the task rows from a copy of the TaskManager's authored list.
 * GenerateTasksUi spawns the rows and records them in tasksUi; UpdateTaskUI then finds them by
 * kind text, so it changes nothing until rows exist. Both copy the list afresh first, because the
 * counts live in the manager. ShowStatus picks each row's picture, and LateUpdate calls it again
 * after a palette change. The arrow is handled apart from the rows.
 */
#include "gameplay/TaskUiManager.hpp"

#include "core/TextFormat.hpp"
#include "gameplay/TaskManager.hpp"
#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/core/World.hpp"
#include "platform/engine/motion/Tweens.hpp"
#include "platform/engine/ui/PaletteTint.hpp"

void TaskUiManager::OnStart() {
  if (!taskDropDownArrow) return;
  // ShowHideTask shrinks the arrow to zero, so the authored scale is kept here as the size to grow
  // back to.
  taskDropDownArrowScale = taskDropDownArrow->transform.LocalScale();
  // An arrow at 180° goes with an open list, one at 0° with a closed list.
  bool open = taskBody && taskBody->ActiveInHierarchy();
  rr::Tweens::RotateLocalTo(*taskDropDownArrow, open ? rr::Vec3{180, 0, 0} : rr::Vec3{0, 0, 0}, 0.75f);
}

// The name must match the one SetAutoHideTask schedules, or a pending toggle would outlast the
// disabling.
void TaskUiManager::OnDisable() { CancelScheduled("ShowHideTask"); }

void TaskUiManager::FetchTaskDetails() {
  // Without a manager the copy is emptied, so no rows or counts come from an earlier one.
  if (TaskManager::instance) taskDetails_taskManager = TaskManager::instance->taskDetails;
  else taskDetails_taskManager.clear();
}

void TaskUiManager::GenerateTasksUi() {
  FetchTaskDetails();
  if (taskTitle) taskTitle->text = TextFormat::Format("Tasks: {0}", {taskDetails_taskManager.size()});
  for (const TaskDetails& d : taskDetails_taskManager) {
    rr::SceneObject* row = rr::World::Current().Spawn(taskPrefab, taskContainer.Get());
    if (!row) continue;
    TaskUi ui;
    ui.taskParent = row;
    if (rr::SceneObject* c = row->transform.Child(0)) ui.taskStatusImage = c->GetComponent<rr::Image>();
    if (rr::SceneObject* c = row->transform.Child(1)) ui.taskDetailsText = c->GetComponent<rr::Text>();
    ui.taskId = TaskKindText(d.ID);
    // taskCount grows only for rows really spawned, so numbers have no gaps: if the second of
    // three spawns fails, the rows read 1 and 2.
    ui.taskIndex = taskCount + 1;
    if (ui.taskDetailsText)
      ui.taskDetailsText->text =
          TextFormat::Format("<color=grey>{0}</color>:<color=white> {1}", {ui.taskIndex, d.Description});
    ShowStatus(ui);
    tasksUi.push_back(ui);
    ++taskCount;
    row->SetActive(true);
  }
}

void TaskUiManager::UpdateTaskUI(const std::string& TaskId, const std::string& statement) {
  FetchTaskDetails();
  const TaskDetails* first = nullptr;
  for (const TaskDetails& d : taskDetails_taskManager)
    if (TaskKindText(d.ID) == TaskId) {
      first = &d;
      break;
    }
  if (!first) return;
  // Completion is judged by the first authored task of the kind: 5 triggered of a target of 5 is
  // done, 4 is not. Rows are only ever switched to done here, not back to open.
  const bool done = first->taskTriggered >= first->targetValue;
  for (TaskUi& ui : tasksUi) {
    if (ui.taskId != TaskId) continue;
    if (ui.taskDetailsText)
      ui.taskDetailsText->text = TextFormat::Format("<color=grey>{0}</color>: {1}", {ui.taskIndex, statement});
    if (!done) continue;
    ui.done = true;
    ShowStatus(ui);
  }
}

void TaskUiManager::ShowStatus(const TaskUi& ui) const {
  // The safe set is used only if it holds both pictures; with one or none, the ordinary set serves
  // for open and done alike.
  const bool safe = rr::PaletteTint::palette == 1 && taskStatusSpritesSafe.size() > 1;
  const std::vector<rr::AssetRef<rr::Sprite>>& sprites = safe ? taskStatusSpritesSafe : taskStatusSprites;
  const size_t i = ui.done ? 1 : 0;
  if (ui.taskStatusImage && i < sprites.size()) ui.taskStatusImage->SetSprite(sprites[i]);
}

void TaskUiManager::LateUpdate() {
  // palette_ starts at 0, so a palette already set to 1 causes one redraw at the first LateUpdate.
  if (palette_ == rr::PaletteTint::palette) return;
  palette_ = rr::PaletteTint::palette;
  for (const TaskUi& ui : tasksUi) ShowStatus(ui);
}

void TaskUiManager::ShowHideTask() {
  // Starts at 0, so the first call gives 1 and turns the arrow to 0°, the closed pose; the second
  // gives 0 and 180°. The value flips even when there is no arrow.
  taskVisibilty = (taskVisibilty + 1) % 2;
  if (!taskDropDownArrow) return;
  rr::SceneObject& arrow = *taskDropDownArrow;
  if (taskVisibilty == 0) {
    // The arrow shrinks away, turns while it has no size, and grows back: 0.4 + 0.2 + 0.4 = 1
    // second.
    rr::Tweens::Sequence()
        .Then(rr::Tweens::ScaleTo(arrow, {0, 0, 0}, 0.4f))
        .Then(rr::Tweens::RotateLocalTo(arrow, {180, 0, 0}, 0.2f))
        .Then(rr::Tweens::ScaleTo(arrow, taskDropDownArrowScale, 0.4f));
  } else {
    rr::Tweens::RotateLocalTo(arrow, {0, 0, 0}, 0.75f);
    rr::Tweens::Sequence()
        .Then(rr::Tweens::ScaleTo(arrow, {0, 0, 0}, 0.4f))
        .Then(rr::Tweens::RotateLocalTo(arrow, {0, 0, 0}, 0.2f))
        .Then(rr::Tweens::ScaleTo(arrow, taskDropDownArrowScale, 0.4f));
  }
}

void TaskUiManager::SetAutoHideTask() {
  if (autoHideTask) Schedule("ShowHideTask", autoHideTaskDelay);
}

void TaskUiManager::Reflect(rr::TypeBuilder<TaskUiManager>& t) {
  t.Field("taskPrefab", &TaskUiManager::taskPrefab)
      .Field("taskBody", &TaskUiManager::taskBody)
      .Field("taskDropDownArrow", &TaskUiManager::taskDropDownArrow)
      .Field("taskTitle", &TaskUiManager::taskTitle)
      .Field("taskContainer", &TaskUiManager::taskContainer)
      .Field("taskStatusSprites", &TaskUiManager::taskStatusSprites)
      .Field("taskStatusSpritesSafe", &TaskUiManager::taskStatusSpritesSafe)
      .Field("autoHideTask", &TaskUiManager::autoHideTask)
      .Field("autoHideTaskDelay", &TaskUiManager::autoHideTaskDelay)
      .Op("GenerateTasksUi", &TaskUiManager::GenerateTasksUi)
      .Op("ShowHideTask", &TaskUiManager::ShowHideTask)
      .Op("SetAutoHideTask", &TaskUiManager::SetAutoHideTask);
}
