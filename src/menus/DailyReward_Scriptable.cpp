/*
 * Builds the default seven days, with ids that DailyRewardManager::Payout knows, and registers the
 * list as a field.
 */
#include "menus/DailyReward_Scriptable.hpp"

#include <string>

DailyReward_Scriptable::DailyReward_Scriptable() {
  for (int day = 1; day <= 7; ++day) dailyRewards.push_back(DayReward{std::to_string(day), {}, {}});
}

void DailyReward_Scriptable::Reflect(rr::RecordBuilder<DailyReward_Scriptable>& r) {
  r.Field("dailyRewards", &DailyReward_Scriptable::dailyRewards);
}
