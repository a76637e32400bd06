// The best time of each level, kept in the saved progress, and the medal a time earns.
//
// A best time is the lowest time, in seconds from the start of driving to the completion, of
// a completed run. Its key is "best_<mode>_<level>" for the normal run; a challenge other
// than the normal run adds its own suffix ("best_stunts_1_time_attack"), so each challenge
// keeps its own best. A level never completed has no best.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace BestTimes {

// The key of a level's best time; an empty challenge (or "normal") is the normal run.
std::string Key(std::string_view mode, int level, std::string_view challenge = {});

// The saved best time, or none when the level was never completed.
std::optional<float> Best(std::string_view key);

// Keeps `seconds` as the best when there is none yet or it is lower; true when it was kept.
// A time that is not a finite positive number is never kept.
bool Record(std::string_view key, float seconds);

enum class Medal { None, Bronze, Silver, Gold };

// A level's medal times in seconds: a time at or under one earns that medal. A medal whose
// time is 0 or less is not given.
struct MedalTimes {
  float gold = 0;
  float silver = 0;
  float bronze = 0;
};

Medal MedalFor(float seconds, const MedalTimes& times);
// "Gold", "Silver", "Bronze", "" for none.
std::string_view MedalName(Medal medal);

// A time as "m:ss.cc" ("0:18.52", "1:05.30").
std::string Format(float seconds);

}  // namespace BestTimes
