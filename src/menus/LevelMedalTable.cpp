/*
 * Finds a level's medal times by an exact match on its key and registers both types for loading.
 */
#include "menus/LevelMedalTable.hpp"

void LevelMedals::Reflect(rr::RecordBuilder<LevelMedals>& r) {
  r.Field("key", &LevelMedals::key)
      .Field("gold", &LevelMedals::gold)
      .Field("silver", &LevelMedals::silver)
      .Field("bronze", &LevelMedals::bronze);
}

BestTimes::MedalTimes LevelMedalTable::TimesFor(std::string_view key) const {
  // Scanning in file order is what lets the first of two equal keys win.
  for (const LevelMedals& level : levels)
    if (level.key == key) return {.gold = level.gold, .silver = level.silver, .bronze = level.bronze};
  return {};
}

void LevelMedalTable::Reflect(rr::RecordBuilder<LevelMedalTable>& r) { r.Field("levels", &LevelMedalTable::levels); }
