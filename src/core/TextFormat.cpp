/*
 * Fills the holes of a text pattern and writes numbers digit by digit, free of the locale. Format
 * splits the pattern and hands each hole to WriteHole, which turns the layout into a NumberForm;
 * whole and decimal values then meet in Write, which pads, groups and signs them. An empty
 * optional means the hole cannot be written and travels back up to Format, which copies the hole's
 * own text instead.
 */
#include "core/TextFormat.hpp"

#include <fmt/format.h>

#include <cmath>
#include <optional>

namespace TextFormat {

namespace {

// How a number is laid out, whatever notation asked for it: "N0" and "#,##0" both end as one digit
// at least, no decimals, grouped.
struct NumberForm {
  int minDigits = 1;
  int decimals = 0;
  bool group = false;
};

// Digits of the magnitude, padded, grouped and with decimals; the sign goes in front.
std::string Write(bool negative, std::string integer, std::string fraction, const NumberForm& form) {
  // Padding comes before grouping, so the added zeros are grouped too: 7 with four digits and
  // grouping gives "0,007".
  if (static_cast<int>(integer.size()) < form.minDigits)
    integer.insert(0, static_cast<size_t>(form.minDigits) - integer.size(), '0');
  // Works from the right so the positions still to come stay valid: "1234567" becomes "1234,567",
  // then "1,234,567".
  if (form.group)
    for (size_t i = integer.size(); i > 3; i -= 3) integer.insert(i - 3, 1, ',');
  std::string out;
  // Judged on the digits as written, so -0.04 with one decimal reads "0.0" and not "-0.0".
  const bool zero =
      integer.find_first_not_of("0,") == std::string::npos && fraction.find_first_not_of('0') == std::string::npos;
  if (negative && !zero) out += '-';
  out += integer;
  if (!fraction.empty()) out += '.' + fraction;
  return out;
}

std::string WriteWhole(int64_t value, const NumberForm& form) {
  // Negated as unsigned, because the lowest int64 has no positive counterpart and negating it
  // signed would overflow.
  const uint64_t magnitude = value < 0 ? uint64_t{0} - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  return Write(value < 0, fmt::format("{}", magnitude), std::string(static_cast<size_t>(form.decimals), '0'), form);
}

std::optional<std::string> WriteDecimal(double value, const NumberForm& form) {
  if (!std::isfinite(value)) return std::nullopt;
  // fmt writes without the locale unless asked, so the point is always '.'.
  const std::string text = fmt::format("{:.{}f}", std::fabs(value), form.decimals);
  // With no decimals fmt writes no point, and the whole text is the integer part.
  const size_t point = text.find('.');
  if (point == std::string::npos) return Write(value < 0, text, {}, form);
  return Write(value < 0, text.substr(0, point), text.substr(point + 1), form);
}

std::optional<std::string> WriteNumber(const Arg& arg, const NumberForm& form) {
  if (arg.kind == Arg::Kind::Whole) return WriteWhole(arg.whole, form);
  if (arg.kind == Arg::Kind::Decimal) return WriteDecimal(arg.decimal, form);
  return std::nullopt;
}

// A count after a letter ("D2", "N0"); none means `fallback`.
std::optional<int> Count(std::string_view s, int fallback) {
  if (s.empty()) return fallback;
  // Two digits at most, which keeps the result within 99 and the sum from overflowing.
  if (s.size() > 2) return std::nullopt;
  int n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

// "00", "0.00", "#,##0": zeros before the point are the least digits, after it the decimals.
std::optional<NumberForm> Custom(std::string_view s) {
  // Starts at 0 because each zero in the layout adds one; "#,##0" ends with 1.
  NumberForm form{.minDigits = 0};
  bool afterPoint = false;
  for (char c : s) {
    if (c == '0') ++(afterPoint ? form.decimals : form.minDigits);
    else if (c == '#' && !afterPoint) continue;
    else if (c == ',' && !afterPoint) form.group = true;
    else if (c == '.' && !afterPoint) afterPoint = true;
    else return std::nullopt;
  }
  return form;
}

std::optional<std::string> WriteHole(const Arg& arg, std::string_view layout) {
  // Reached by "{0}" and "{0:}" alike.
  if (layout.empty()) {
    if (arg.kind == Arg::Kind::Text) return std::string(arg.text);
    if (arg.kind == Arg::Kind::Whole) return WriteWhole(arg.whole, {});
    if (!std::isfinite(arg.decimal)) return std::nullopt;
    return fmt::format("{}", arg.decimal);  // shortest text that reads back the same
  }
  const char letter = layout[0];
  if (letter == 'D' || letter == 'd') {
    const auto n = Count(layout.substr(1), 1);
    // A decimal or text under "D" is refused rather than rounded or converted.
    if (!n || arg.kind != Arg::Kind::Whole) return std::nullopt;
    return WriteWhole(arg.whole, {.minDigits = *n});
  }
  if (letter == 'N' || letter == 'n' || letter == 'F' || letter == 'f') {
    const auto n = Count(layout.substr(1), 2);
    if (!n) return std::nullopt;
    return WriteNumber(arg, {.minDigits = 1, .decimals = *n, .group = letter == 'N' || letter == 'n'});
  }
  const auto form = Custom(layout);
  if (!form) return std::nullopt;
  return WriteNumber(arg, *form);
}

}  // namespace

std::string Format(std::string_view pattern, std::initializer_list<Arg> args) {
  std::string out;
  size_t i = 0;
  while (i < pattern.size()) {
    const char c = pattern[i];
    // Tested before holes, so "{{0}}" gives "{0}" and no argument is read.
    if ((c == '{' || c == '}') && i + 1 < pattern.size() && pattern[i + 1] == c) {
      out += c;
      i += 2;
      continue;
    }
    // A lone '}' or a '{' that is never closed finds no end here and is copied as an ordinary
    // character.
    const size_t close = c == '{' ? pattern.find('}', i) : std::string_view::npos;
    if (close == std::string_view::npos) {
      out += c;
      ++i;
      continue;
    }
    const std::string_view hole = pattern.substr(i + 1, close - i - 1);
    const size_t colon = hole.find(':');
    // An empty index falls back to -1, which the range check below turns away, so "{}" stays as
    // written.
    const auto index = Count(hole.substr(0, colon), -1);
    std::optional<std::string> text;
    if (index && *index >= 0 && static_cast<size_t>(*index) < args.size())
      text = WriteHole(args.begin()[*index],
                       colon == std::string_view::npos ? std::string_view{} : hole.substr(colon + 1));
    out += text ? *text : std::string(pattern.substr(i, close - i + 1));
    i = close + 1;
  }
  return out;
}

std::string Digits(int64_t value, int minDigits) { return WriteWhole(value, {.minDigits = minDigits}); }

std::string Thousands(int64_t value) { return WriteWhole(value, {.group = true}); }

std::string Clock(double seconds) {
  // Past 1e18 s nothing on screen is meaningful; the cap keeps the cast in range.
  const double shown = std::isfinite(seconds) && seconds > 0 ? std::fmin(seconds, 1e18) : 0;
  const auto whole = static_cast<int64_t>(std::floor(shown));
  // Minutes do not roll over into hours: 3725.9 s gives 3725, then 62 and 5, "62:05".
  return Format("{0:00}:{1:00}", {whole / 60, whole % 60});
}

}  // namespace TextFormat
