/*
 * Converts task kinds to and from text and reflects the fields of an authored task. The names
 * stand in both ReflectEnum and TaskKindText and must agree; ParseTaskKind reuses TaskKindText.
 */
#include "gameplay/TaskDetails.hpp"

void ReflectEnum(rr::EnumBuilder<TaskKind>& e) {
  e.Value("break_items", TaskKind::BreakItems)
      .Value("collect_coins", TaskKind::CollectCoins)
      .Value("destroy_opponent", TaskKind::DestroyOpponent);
}

std::string TaskKindText(TaskKind kind) {
  switch (kind) {
    case TaskKind::BreakItems: return "break_items";
    case TaskKind::CollectCoins: return "collect_coins";
    case TaskKind::DestroyOpponent: return "destroy_opponent";
  }
  // Only a value outside the three enumerators gets here, and it gives an empty string.
  return {};
}

std::optional<TaskKind> ParseTaskKind(std::string_view text) {
  // A new kind must join this list to be parsed.
  for (TaskKind k : {TaskKind::BreakItems, TaskKind::CollectCoins, TaskKind::DestroyOpponent})
    if (TaskKindText(k) == text) return k;
  return std::nullopt;
}

void TaskDetails::Reflect(rr::RecordBuilder<TaskDetails>& r) {
  r.Field("Name", &TaskDetails::Name)
      .Field("ID", &TaskDetails::ID)
      .Field("Description", &TaskDetails::Description)
      .Field("targetValue", &TaskDetails::targetValue)
      .Field("taskTriggered", &TaskDetails::taskTriggered)
      .Field("IsCompleted", &TaskDetails::IsCompleted);
}
