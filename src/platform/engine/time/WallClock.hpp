// The device's wall clock, as the player's calendar sees it: local civil time in whole seconds
// on a plain day count (days since 1970-01-01 times 86,400 plus the second of the day), with no
// time zone. Daily rewards and other calendar rules read it here, so a run (and a test) can
// start it at a chosen moment: it then advances with the run's real time (the virtual clock
// when headless) and can be moved forward. Without a start it is the system's local time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rr {

class WallClock {
 public:
  // Local time now, in seconds.
  static int64_t Now();
  // From now on Now() reads `localSeconds` plus the real time that passes. Logs
  // "Wall clock: set to YYYY-MM-DD HH:MM:SS".
  static void StartAt(int64_t localSeconds);
  // Moves the clock forward (or back, for a negative amount). Logs "Wall clock: moved to ...".
  static void Advance(int64_t seconds);
  // Back to the system's local time.
  static void UseSystem();

  // "YYYY-MM-DD HH:MM:SS", the one text form of a local time the game writes.
  static std::string Format(int64_t localSeconds);
  // That form, strictly (years 1970 to 9999, real dates, 24-hour time); nothing otherwise.
  static std::optional<int64_t> Parse(std::string_view text);
  // Days since 1970-01-01 of a civil date (no range check).
  static int64_t DaysFromCivil(int year, int month, int day);
};

}  // namespace rr
