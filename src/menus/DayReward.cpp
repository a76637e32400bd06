/*
 * Registers a day's three values by name as fields of a record.
 */
#include "menus/DayReward.hpp"

void DayReward::Reflect(rr::RecordBuilder<DayReward>& r) {
  r.Field("dayId", &DayReward::dayId)
      .Field("rewardDetails", &DayReward::rewardDetails)
      .Field("dayImage", &DayReward::dayImage);
}
