// The HUD's task list: one row per authored task (a status picture and a text), the heading
// "Tasks: n", and a drop-down arrow that turns with each toggle of the list. Rows are made from
// the row template under the container and numbered on from the rows made before, so making
// them twice gives two rows per task; progress texts go into every row of a kind. Only the
// arrow is animated here; the list body's own show and hide is authored in the scene. With the
// UI's colour-blind-safe palette on, the status pictures come from `taskStatusSpritesSafe`
// (the rows already shown switch over by the end of the frame the palette changes).
#pragma once

#include "gameplay/ITask.hpp"
#include "gameplay/TaskDetails.hpp"
#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/Math.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/presentation/Sprite.hpp"
#include "platform/engine/scene/AssetRef.hpp"
#include "platform/engine/scene/Template.hpp"
#include "platform/engine/ui/Image.hpp"
#include "platform/engine/ui/Text.hpp"

#include <string>
#include <vector>

class TaskUiManager : public rr::Component {
 public:
  // One row of the list.
  struct TaskUi {
    std::string taskId;
    int taskIndex = 0;  // 1-based row number
    rr::Ref<rr::SceneObject> taskParent;
    rr::Ref<rr::Image> taskStatusImage;
    rr::Ref<rr::Text> taskDetailsText;
    bool done = false;
  };

  rr::Template taskPrefab;  // child 0: the status image, child 1: the text
  rr::Ref<rr::SceneObject> taskBody;
  rr::Ref<rr::SceneObject> taskDropDownArrow;
  rr::Ref<rr::Text> taskTitle;
  rr::Ref<rr::SceneObject> taskContainer;
  std::vector<rr::AssetRef<rr::Sprite>> taskStatusSprites;      // 0: open, 1: done
  std::vector<rr::AssetRef<rr::Sprite>> taskStatusSpritesSafe;  // the same, colour-blind safe
  int taskCount = 0;
  bool autoHideTask = false;
  float autoHideTaskDelay = 0;
  std::vector<TaskUi> tasksUi;
  int taskVisibilty = 0;
  rr::Vec3 taskDropDownArrowScale{1, 1, 1};
  std::vector<TaskDetails> taskDetails_taskManager;
  std::vector<ITask*> tasks;

  void OnStart() override;
  void OnDisable() override;
  void LateUpdate() override;

  void GenerateTasksUi();
  void UpdateTaskUI(const std::string& TaskId, const std::string& statement);
  void ShowHideTask();
  void SetAutoHideTask();

  static void Reflect(rr::TypeBuilder<TaskUiManager>& t);

 private:
  void FetchTaskDetails();
  void ShowStatus(const TaskUi& ui) const;
  int palette_ = 0;
};
