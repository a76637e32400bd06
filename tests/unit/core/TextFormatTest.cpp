// The game's number and clock texts read the same on every machine, whatever its locale.
#include "core/TextFormat.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <limits>
#include <locale>
#include <string>

namespace {

using TextFormat::Format;

TEST(TextFormatTest, HolesTakeTheGamesNumberForms) {
  struct Case {
    std::string pattern;
    std::string out;
  };
  const int64_t kMin = std::numeric_limits<int64_t>::min();
  // Both values go to every pattern and the hole's index picks one, so "{1:D2}" gives 07 and
  // leaves the 3 unused without complaint.
  for (const Case& c : {Case{"{0:00}:{1:00}", "03:07"}, Case{"{0:D2}", "03"}, Case{"{1:D2}", "07"}}) {
    EXPECT_EQ(Format(c.pattern, {3, 7}), c.out) << c.pattern;
  }
  struct One {
    TextFormat::Arg arg;
    std::string pattern;
    std::string out;
  };
  // The padded width counts digits and leaves out the sign: -5 in "{0:00}" is -05, and -42 in
  // "{0:D4}" is -0042. A decimal value in "{0:00}" is rounded first and then padded, so 7.9
  // becomes 08. The kMin rows matter because its magnitude does not fit in int64_t, so a plain
  // negation before writing the digits would overflow.
  for (const One& c : {
           One{5, "{0}", "5"},
           One{-5, "{0:00}", "-05"},
           One{123, "{0:00}", "123"},
           One{0, "{0:D3}", "000"},
           One{-42, "{0:D4}", "-0042"},
           One{1500, "{0:N0}", "1,500"},
           One{1000000, "{0:N0}", "1,000,000"},
           One{999, "{0:N0}", "999"},
           One{-1234567, "{0:N0}", "-1,234,567"},
           One{kMin, "{0:N0}", "-9,223,372,036,854,775,808"},
           One{kMin, "{0}", "-9223372036854775808"},
           One{2147483647, "{0:#,0}", "2,147,483,647"},
           One{1500, "{0:N}", "1,500.00"},
           One{2.5, "{0:F1}", "2.5"},
           One{2.25, "{0:0.0}", "2.2"},  // 2.25 is exact in binary: the tie goes to the even digit
           One{1234.5, "{0:N1}", "1,234.5"},
           One{-0.04, "{0:F1}", "0.0"},  // no minus before a zero
           One{7.9, "{0:00}", "08"},
           One{0.5, "{0}", "0.5"},
           One{"Truck", "Go {0}!", "Go Truck!"},
           One{3, "{{0}} {0}", "{0} 3"},
       }) {
    EXPECT_EQ(Format(c.pattern, {c.arg}), c.out) << c.pattern;
  }
}

TEST(TextFormatTest, AHoleItCannotFillIsKeptAsWritten) {
  // One argument is passed, so "{1}" points past the end. In "{0:D}x{" the first hole is good and
  // becomes 5, while the unclosed brace after it stays as text; one bad part does not undo the
  // rest.
  for (const std::string pattern : {"{1}", "{0:X}", "{0:D}x{", "{}", "{a}", "{0:D123}", "{0:0.0.0}"}) {
    const std::string expected = pattern == "{0:D}x{" ? "5x{" : pattern;
    EXPECT_EQ(Format(pattern, {5}), expected) << pattern;
  }
  EXPECT_EQ(Format("{0:D2}", {2.5}), "{0:D2}");  // whole-number form, decimal value
  EXPECT_EQ(Format("{0:N0}", {"text"}), "{0:N0}");
  EXPECT_EQ(Format("{0:F1}", {std::numeric_limits<double>::infinity()}), "{0:F1}");
  EXPECT_EQ(Format("a } b", {}), "a } b");
}

TEST(TextFormatTest, DigitsThousandsAndClocks) {
  EXPECT_EQ(TextFormat::Digits(7, 2), "07");
  EXPECT_EQ(TextFormat::Digits(-7, 2), "-07");
  EXPECT_EQ(TextFormat::Digits(2147483647), "2147483647");
  EXPECT_EQ(TextFormat::Thousands(0), "0");
  EXPECT_EQ(TextFormat::Thousands(1010), "1,010");
  // Three digits need no separator. Counting the minus as a digit would give "-,100".
  EXPECT_EQ(TextFormat::Thousands(-100), "-100");
  struct Case {
    double seconds;
    std::string out;
  };
  // Part seconds are cut off, not rounded: 59.99 stays 00:59, and 125.5 is 2 * 60 + 5. Minutes run
  // on past an hour, so 6000 s is 100:00. Negative and NaN inputs read as zero. The 1e300 row
  // shows a cap: 16666666666666666 * 60 + 40 is 1e18 seconds.
  for (Case c : {Case{0, "00:00"}, Case{59.99, "00:59"}, Case{60, "01:00"}, Case{125.5, "02:05"}, Case{6000, "100:00"},
                 Case{-3, "00:00"}, Case{std::numeric_limits<double>::quiet_NaN(), "00:00"},
                 Case{1e300, "16666666666666666:40"}}) {
    EXPECT_EQ(TextFormat::Clock(c.seconds), c.out) << c.seconds;
  }
}

// A machine set to a language with ',' as its decimal point and '.' between thousands.
TEST(TextFormatTest, TheMachinesLocaleChangesNothing) {
  // Copied into a string because the pointer from setlocale may be overwritten by the next call to
  // it.
  const std::string before = std::setlocale(LC_ALL, nullptr);
  const std::locale global;
  bool switched = false;
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"}) {
    if (std::setlocale(LC_ALL, name)) {
      try {
        // The C locale and the C++ global locale are both switched, since either could leak into
        // number formatting. The std::locale constructor throws when the name is unknown, and the
        // loop then tries the next one.
        std::locale::global(std::locale(name));
        switched = true;
        break;
      } catch (const std::runtime_error&) {}
    }
  }
  // Both texts are made under the switched locale but checked only after it is restored, so later
  // tests run under the locale they started with.
  const std::string grouped = Format("{0:N1}", {1234.5});
  const std::string clock = Format("{0:00}:{1:00}", {3, 7});
  std::setlocale(LC_ALL, before.c_str());
  std::locale::global(global);
  EXPECT_EQ(grouped, "1,234.5") << (switched ? "under a German or French locale" : "no such locale installed");
  EXPECT_EQ(clock, "03:07");
}

}  // namespace
