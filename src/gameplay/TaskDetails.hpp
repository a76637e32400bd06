// One task as authored in a level's data, and the three task kinds. The kind is authored as
// its text ("break_items", "collect_coins", "destroy_opponent") and read as a kind, so a level
// file naming any other kind is rejected when it is read, with the file and the JSON path of
// the bad value, instead of yielding a task that can never be counted.
#pragma once

#include "platform/engine/core/TypeRegistry.hpp"

#include <optional>
#include <string>
#include <string_view>

enum class TaskKind { BreakItems, CollectCoins, DestroyOpponent };
void ReflectEnum(rr::EnumBuilder<TaskKind>& e);

// "break_items", "collect_coins" or "destroy_opponent".
std::string TaskKindText(TaskKind kind);
// The kind of a text, or none for any other text.
std::optional<TaskKind> ParseTaskKind(std::string_view text);

struct TaskDetails {
  std::string Name;
  TaskKind ID = TaskKind::BreakItems;
  std::string Description;
  int targetValue = 0;
  // The starting count; the task manager mirrors the running count into it.
  int taskTriggered = 0;
  bool IsCompleted = false;

  static void Reflect(rr::RecordBuilder<TaskDetails>& r);
};
