// The medal times of each level as a data file (data/level_medals.json): per level, keyed like
// the level content ("stunts_level_1"), the times in seconds at or under which a run earns
// gold, silver or bronze. When a key occurs twice the first record wins.
#pragma once

#include "core/BestTimes.hpp"
#include "platform/engine/core/TypeRegistry.hpp"

#include <string>
#include <string_view>
#include <vector>

struct LevelMedals {
  std::string key;
  float gold = 0;
  float silver = 0;
  float bronze = 0;

  static void Reflect(rr::RecordBuilder<LevelMedals>& r);
};

class LevelMedalTable : public rr::DataAsset {
 public:
  std::vector<LevelMedals> levels;

  // The medal times of the level with this key; none given (no medal) when it is not listed.
  BestTimes::MedalTimes TimesFor(std::string_view key) const;

  static void Reflect(rr::RecordBuilder<LevelMedalTable>& r);
};
