// The running task made from one authored entry. It always starts open, whatever the entry's
// own flag says; its members back the accessors of ITask.
#pragma once

#include "gameplay/ITask.hpp"

#include <string>

class TaskItem : public ITask {
 public:
  TaskItem(std::string id, std::string name, std::string description, int target, int triggered, bool completed);

  const std::string& ID() const override { return ID_; }
  const std::string& Name() const override { return Name_; }
  const std::string& Description() const override { return Description_; }
  int TargetValue() const override { return TargetValue_; }
  void TargetValue(int value) override { TargetValue_ = value; }
  int TriggeredValue() const override { return TriggeredValue_; }
  void TriggeredValue(int value) override { TriggeredValue_ = value; }
  bool IsCompleted() const override { return IsCompleted_; }
  void IsCompleted(bool value) override { IsCompleted_ = value; }
  // Marks it done once, with the log line "Task <name> completed".
  void Complete() override;

 private:
  std::string ID_;
  std::string Name_;
  std::string Description_;
  int TargetValue_ = 0;
  int TriggeredValue_ = 0;
  bool IsCompleted_ = false;
};
