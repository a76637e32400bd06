// The stand-in for the progression-analytics service: the game initialises it once and
// reports progression events, each a status (start, complete, fail) and a name such as
// "Complete Level3". Events go to the analytics sink with source "progression" and the
// status as the parameter "status". Events reported before initialisation are sent too (and
// the first such report is logged), so no progress report is ever lost.
#pragma once

#include <string_view>

namespace rr {

enum class ProgressionStatus { Start, Complete, Fail };

class ProgressionAnalytics {
 public:
  static void Initialize();
  static bool IsInitialized();
  static void Report(ProgressionStatus status, std::string_view name);
  static const char* StatusName(ProgressionStatus status);
};

}  // namespace rr
