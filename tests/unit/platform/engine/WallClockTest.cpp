// The wall clock: one strict text form of a local time, a start at a chosen moment that then
// runs with the run's real time, moves forward, and the system's local time otherwise.
#include "platform/engine/time/WallClock.hpp"
#include "support/TestWorld.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

namespace rr::test {
namespace {

// Local seconds of a civil date and time, counted by the standard calendar.
int64_t Civil(int y, unsigned mo, unsigned d, int h = 0, int mi = 0, int s = 0) {
  using namespace std::chrono;
  const sys_days day{year{y} / month{mo} / d};
  return int64_t(day.time_since_epoch().count()) * 86400 + h * 3600 + mi * 60 + s;
}

// The system's local time, as the C library reads it.
int64_t SystemLocal() {
  const std::time_t t = std::time(nullptr);
  std::tm l{};
  localtime_r(&t, &l);
  return Civil(l.tm_year + 1900, unsigned(l.tm_mon + 1), unsigned(l.tm_mday), l.tm_hour, l.tm_min, l.tm_sec);
}

TEST(WallClockParseTest, ReadsOnlyTheOneForm) {
  struct Case {
    const char* text;
    std::optional<int64_t> want;
  };
  const Case cases[] = {
      {"2026-03-01 10:00:00", Civil(2026, 3, 1, 10)},
      {"1970-01-01 00:00:00", 0},
      {"9999-12-31 23:59:59", Civil(9999, 12, 31, 23, 59, 59)},
      {"2028-02-29 12:34:56", Civil(2028, 2, 29, 12, 34, 56)},  // a leap day
      {"2000-02-29 00:00:00", Civil(2000, 2, 29)},              // a leap century
      {"2026-02-29 00:00:00", std::nullopt},
      {"1900-02-29 00:00:00", std::nullopt},
      {"2100-02-29 00:00:00", std::nullopt},
      {"2026-04-31 00:00:00", std::nullopt},
      {"2026-12-31 23:59:59", Civil(2026, 12, 31, 23, 59, 59)},
      // Wrong separators
      {"2026/03/01 10:00:00", std::nullopt},
      {"2026-03-01T10:00:00", std::nullopt},
      {"2026-03-01 10.00.00", std::nullopt},
      {"2026-03-01  10:00:0", std::nullopt},
      {"01-03-2026 10:00:00", std::nullopt},
      // Fields out of range
      {"1969-12-31 23:59:59", std::nullopt},
      {"2026-00-01 10:00:00", std::nullopt},
      {"2026-13-01 10:00:00", std::nullopt},
      {"2026-03-00 10:00:00", std::nullopt},
      {"2026-03-32 10:00:00", std::nullopt},
      {"2026-03-01 24:00:00", std::nullopt},
      {"2026-03-01 10:60:00", std::nullopt},
      {"2026-03-01 10:00:60", std::nullopt},
      // Not digits, too short, too long
      {"2026-03-01 1a:00:00", std::nullopt},
      {"+026-03-01 10:00:00", std::nullopt},
      {"2026-03-01 10:00: 1", std::nullopt},
      {"2026-3-1 10:00:00", std::nullopt},
      {"2026-03-01 10:00", std::nullopt},
      {"2026-03-01", std::nullopt},
      {"2026-03-01 10:00:00Z", std::nullopt},
      {"2026-03-01 10:00:00 ", std::nullopt},
      {" 2026-03-01 10:00:00", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(WallClock::Parse(c.text), c.want);
  }
}

TEST(WallClockParseTest, FormatAndParseAgreeWithTheCalendar) {
  // Every 7th day and 1 h 1 min 1 s more from 1970 to past 2100, so each month, leap day and
  // time of day turns up.
  for (int64_t t = 0; t < Civil(2101, 3, 1); t += 7 * 86400 + 3661) {
    const std::string text = WallClock::Format(t);
    SCOPED_TRACE(text);
    using namespace std::chrono;
    const sys_seconds at{seconds{t}};
    const year_month_day ymd{floor<days>(at)};
    const hh_mm_ss hms{at - floor<days>(at)};
    char want[32];
    std::snprintf(want, sizeof want, "%04d-%02u-%02u %02d:%02d:%02d", int(ymd.year()), unsigned(ymd.month()),
                  unsigned(ymd.day()), int(hms.hours().count()), int(hms.minutes().count()),
                  int(hms.seconds().count()));
    ASSERT_EQ(text, want);
    ASSERT_EQ(WallClock::Parse(text), t);
  }
}

TEST(WallClockTest, StartsAtAGivenTimeAndRunsWithTheRunsRealTime) {
  TestWorld t;
  t.Advance(3);  // a start later in the run counts from its own moment
  WallClock::StartAt(*WallClock::Parse("2026-03-01 10:00:00"));
  EXPECT_TRUE(t.log().Contains("Wall clock: set to 2026-03-01 10:00:00"));
  EXPECT_EQ(WallClock::Format(WallClock::Now()), "2026-03-01 10:00:00");
  t.Step(49);  // 0.98 s: whole seconds only
  EXPECT_EQ(WallClock::Format(WallClock::Now()), "2026-03-01 10:00:00");
  t.Step(1);
  EXPECT_EQ(WallClock::Format(WallClock::Now()), "2026-03-01 10:00:01");
  t.Advance(1);
  EXPECT_EQ(WallClock::Format(WallClock::Now()), "2026-03-01 10:00:02");

  WallClock::Advance(30 * 3600);
  EXPECT_TRUE(t.log().Contains("Wall clock: moved to 2026-03-02 16:00:02"));
  EXPECT_EQ(WallClock::Format(WallClock::Now()), "2026-03-02 16:00:02");
  t.Advance(2);
  EXPECT_EQ(WallClock::Format(WallClock::Now()), "2026-03-02 16:00:04");

  // A new start forgets the moves before it.
  WallClock::StartAt(*WallClock::Parse("2026-02-28 23:59:59"));
  t.Advance(1);
  EXPECT_EQ(WallClock::Format(WallClock::Now()), "2026-03-01 00:00:00");
  WallClock::Advance(-86400);
  EXPECT_EQ(WallClock::Format(WallClock::Now()), "2026-02-28 00:00:00");
}

TEST(WallClockTest, WithoutAStartItIsTheSystemsLocalTime) {
  TestWorld t;
  const auto readsSystemTime = [] {
    const int64_t before = SystemLocal();
    const int64_t now = WallClock::Now();
    const int64_t after = SystemLocal();
    return before <= now && now <= after;
  };
  EXPECT_TRUE(readsSystemTime());
  WallClock::Advance(3600);  // moves the system's time too
  const int64_t before = SystemLocal();
  const int64_t moved = WallClock::Now();
  EXPECT_GE(moved, before + 3600);
  EXPECT_LE(moved, SystemLocal() + 3600);
  WallClock::StartAt(Civil(2001, 1, 1));
  t.Advance(5);
  EXPECT_EQ(WallClock::Now(), Civil(2001, 1, 1, 0, 0, 5));
  WallClock::UseSystem();  // forgets the start and the move
  EXPECT_TRUE(readsSystemTime());
  t.Advance(5);  // the run's time does not move the system's clock
  EXPECT_TRUE(readsSystemTime());
}

}  // namespace
}  // namespace rr::test
