// The seven days of the login reward as a data file (data/daily_rewards.json). A new one holds
// seven days numbered "1" to "7" with no details or pictures.
#pragma once

#include "menus/DayReward.hpp"
#include "platform/engine/core/TypeRegistry.hpp"

#include <vector>

class DailyReward_Scriptable : public rr::DataAsset {
 public:
  std::vector<DayReward> dailyRewards;

  DailyReward_Scriptable();

  static void Reflect(rr::RecordBuilder<DailyReward_Scriptable>& r);
};
