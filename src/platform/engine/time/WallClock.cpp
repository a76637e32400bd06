/*
 * Gives local civil time in whole seconds, either from the system or from a set start plus the
 * world's elapsed real time. Now() chooses between them by one shared setting, which StartAt,
 * Advance and UseSystem change. Format and Parse convert such seconds to text and back with plain
 * day arithmetic.
 */
#include "platform/engine/time/WallClock.hpp"

#include "platform/engine/core/Log.hpp"
#include "platform/engine/core/Statics.hpp"
#include "platform/engine/core/World.hpp"

#include <cstdio>
#include <ctime>

namespace rr {

namespace {

struct ClockSetting {
  bool started = false;
  int64_t startLocal = 0;   // the local time given at the start
  int64_t startRealUs = 0;  // the run's real time then
  int64_t moved = 0;        // seconds moved forward since
};

Resettable<ClockSetting> setting{};

int64_t RunRealUs() {
  World* w = World::CurrentOrNull();
  // Without a world this reads 0, so a start set then is measured from real time 0.
  return w ? w->Clock().realUs : 0;
}

int64_t SystemLocalNow() {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  // tm_year counts from 1900 and tm_mon from 0, hence the corrections.
  return WallClock::DaysFromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) * 86400 +
         local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Reads exactly `width` digits at `pos`.
bool Digits(std::string_view text, size_t pos, size_t width, int& out) {
  out = 0;
  // Indexes without a bounds test: the caller must have checked the length, as Parse does.
  for (size_t i = pos; i < pos + width; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    out = out * 10 + (text[i] - '0');
  }
  return true;
}

}  // namespace

int64_t WallClock::Now() {
  const ClockSetting& s = setting;
  if (!s.started) return SystemLocalNow() + s.moved;
  // Only whole elapsed seconds count: 2,999,999 µs after the start adds 2.
  return s.startLocal + (RunRealUs() - s.startRealUs) / 1'000'000 + s.moved;
}

// Both log the time they leave, so a run's log (and a script's expect log) shows the clock.
void WallClock::StartAt(int64_t localSeconds) {
  // The zero drops whatever earlier Advance calls had added.
  setting = ClockSetting{true, localSeconds, RunRealUs(), 0};
  Log::Info("Wall clock: set to {}", Format(Now()));
}

void WallClock::Advance(int64_t seconds) {
  // Works without a start too, since Now() adds the offset to the system time as well.
  setting.Get().moved += seconds;
  Log::Info("Wall clock: moved to {}", Format(Now()));
}

void WallClock::UseSystem() { setting = ClockSetting{}; }

int64_t WallClock::DaysFromCivil(int year, int month, int day) {
  // Counts March-based years so the leap day falls at the end of one.
  const int64_t y = year - (month <= 2 ? 1 : 0);
  // An era is 400 years, or 146,097 days. Subtracting 399 makes the truncating division round down
  // for negative years: y = -1 gives era -1 and yoe 399.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // Days since 1 March: April 1 gives (153 * 1 + 2) / 5 + 0 = 31, and January 1 gives 306.
  const int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 719468 is the number of days from 0000-03-01 to 1970-01-01.
  return era * 146097 + doe - 719468;
}

std::string WallClock::Format(int64_t localSeconds) {
  int64_t days = localSeconds / 86400;
  int64_t secs = localSeconds % 86400;
  // Division truncates toward zero, so -1 arrives as day 0, second -1; this makes it day -1,
  // second 86399, which prints as 1969-12-31 23:59:59.
  if (secs < 0) {
    secs += 86400;
    --days;
  }
  // The inverse of DaysFromCivil.
  const int64_t z = days + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // Takes out the leap days before dividing by 365. The last day of an era, 146096, becomes 145999
  // and so stays in year 399.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // mp counts months from March as 0: doy 31 gives mp 1, which is April, and d = 1.
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const int64_t m = mp < 10 ? mp + 3 : mp - 9;
  const int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
  char out[96];
  std::snprintf(out, sizeof out, "%04lld-%02lld-%02lld %02lld:%02lld:%02lld", static_cast<long long>(y),
                static_cast<long long>(m), static_cast<long long>(d), static_cast<long long>(secs / 3600),
                static_cast<long long>(secs / 60 % 60), static_cast<long long>(secs % 60));
  return out;
}

std::optional<int64_t> WallClock::Parse(std::string_view text) {
  // YYYY-MM-DD HH:MM:SS
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' || text[16] != ':')
    return std::nullopt;
  int y, mo, d, h, mi, s;
  if (!Digits(text, 0, 4, y) || !Digits(text, 5, 2, mo) || !Digits(text, 8, 2, d) || !Digits(text, 11, 2, h) ||
      !Digits(text, 14, 2, mi) || !Digits(text, 17, 2, s))
    return std::nullopt;
  // The month is tested before DaysInMonth uses it as a table index, so that order must stay. The
  // time fields need no lower bound, as Digits accepts no sign.
  if (y < 1970 || mo < 1 || mo > 12 || d < 1 || d > DaysInMonth(y, mo) || h > 23 || mi > 59 || s > 59)
    return std::nullopt;
  return DaysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s;
}

}  // namespace rr
