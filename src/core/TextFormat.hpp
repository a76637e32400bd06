// Numbers and clocks for the game's text, written the same on every machine whatever its
// locale: digits 0-9, '-' before a negative number, ',' between thousands, '.' before decimals.
//
// Patterns have numbered holes, as the game's texts are written:
//   "{0}"      the value as it is
//   "{0:D2}"   a whole number with at least 2 digits ("07")
//   "{0:00}"   as many digits at least as there are zeros; "0.0" adds decimals, "#,0" groups
//              thousands ("{0:00}:{1:00}" is a clock)
//   "{0:N0}"   thousands grouped, with that many decimals ("1,500")
//   "{0:F1}"   fixed decimals ("2.5")
//   "{{" "}}"  a brace
// A hole with a number past the arguments or a form it does not know is kept as written, so a
// wrong text shows itself on screen instead of hiding the value.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

namespace TextFormat {

// One argument of a pattern: a whole number, a decimal number or a text.
struct Arg {
  enum class Kind { Whole, Decimal, Text };
  Kind kind;
  int64_t whole = 0;
  double decimal = 0;
  std::string_view text;

  template <class T>
  requires std::is_integral_v<T> &&(!std::is_same_v<T, bool>)Arg(T v)
      : kind(Kind::Whole), whole(static_cast<int64_t>(v)) {}
  template <class T>
  requires std::is_floating_point_v<T> Arg(T v) : kind(Kind::Decimal), decimal(static_cast<double>(v)) {}
  Arg(std::string_view v) : kind(Kind::Text), text(v) {}
  Arg(const char* v) : kind(Kind::Text), text(v) {}
  Arg(const std::string& v) : kind(Kind::Text), text(v) {}
};

std::string Format(std::string_view pattern, std::initializer_list<Arg> args);

// A whole number with at least `minDigits` digits: Digits(7, 2) is "07", Digits(-7, 2) "-07".
std::string Digits(int64_t value, int minDigits = 1);
// A whole number with its thousands grouped: "1,500", "-2,147,483,648".
std::string Thousands(int64_t value);
// Seconds as minutes and seconds, "mm:ss", each part rounded down; below zero reads "00:00".
std::string Clock(double seconds);

}  // namespace TextFormat
