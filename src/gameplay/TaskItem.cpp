/*
 * Stores one task's texts and counts and lets Complete finish it once.
 */
#include "gameplay/TaskItem.hpp"

#include "platform/engine/core/Log.hpp"

TaskItem::TaskItem(std::string id, std::string name, std::string description, int target, int triggered,
                   bool /*completed*/)
    : ID_(std::move(id)),
      Name_(std::move(name)),
      Description_(std::move(description)),
      TargetValue_(target),
      TriggeredValue_(triggered),
      IsCompleted_(false) {}

void TaskItem::Complete() {
  // After IsCompleted(true) was set directly, Complete returns here and logs nothing.
  if (IsCompleted_) return;
  IsCompleted_ = true;
  rr::Log::Info("Task " + Name_ + " completed");
}
