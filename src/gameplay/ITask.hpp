// A running task as the task manager and the HUD see it: its kind, name and description, the
// count it needs, the count reached and whether it is done.
#pragma once

#include <string>

class ITask {
 public:
  virtual ~ITask() = default;

  virtual const std::string& ID() const = 0;
  virtual const std::string& Name() const = 0;
  virtual const std::string& Description() const = 0;
  virtual int TargetValue() const = 0;
  virtual void TargetValue(int value) = 0;
  virtual int TriggeredValue() const = 0;
  virtual void TriggeredValue(int value) = 0;
  virtual bool IsCompleted() const = 0;
  virtual void IsCompleted(bool value) = 0;
  virtual void Complete() = 0;
};
