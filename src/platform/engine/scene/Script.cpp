/*
 * Turns script text into a list of checked steps before any of them runs. Load reads the file into
 * memory, Parse takes it line by line, Split cuts a line into words, and the branch for the
 * command checks those words and fills a ScriptStep. A bad line adds an error and is dropped while
 * reading goes on, so one pass reports mistakes from the whole script. What depends on the live
 * scene, such as object paths, component types and operations, stays as text in the step's args
 * and is looked up when the step runs.
 */
#include "platform/engine/scene/Script.hpp"

#include "platform/engine/scene/KeyValueStore.hpp"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

namespace rr {

namespace {
// The runner's Compare knows these same six; an operator added only here would parse and then fail
// in every comparison of numbers.
bool IsCompare(const std::string& s) {
  return s == "==" || s == "!=" || s == "<" || s == "<=" || s == ">" || s == ">=";
}
// The whole word must be the number: "12s" stops before the end and an empty word has no digits,
// so both are refused, as is a leading "+". from_chars also reads "inf" and "nan", which isfinite
// turns away. `out` may be written even when the result is false.
bool ParseNumber(const std::string& s, double& out) {
  const char* b = s.data();
  const char* e = b + s.size();
  auto [p, ec] = std::from_chars(b, e, out);
  return ec == std::errc() && p == e && std::isfinite(out);
}
// A number that a float (a position, an angle) can hold.
bool FitsFloat(double v) { return std::fabs(v) <= double(std::numeric_limits<float>::max()); }
// Both ends are allowed, so "wait 0" is valid while -1 and 1e10 are not.
bool ParseSeconds(const std::string& s, double& out) {
  return ParseNumber(s, out) && out >= 0 && out <= Script::kMaxWaitSeconds;
}
// "X,Y": two numbers a float holds, appended to `out`.
bool ParsePoint(const std::string& s, std::vector<double>& out) {
  // Only the first comma splits: in "1,2,3" the second part is "2,3", which ParseNumber refuses.
  size_t comma = s.find(',');
  if (comma == std::string::npos) return false;
  double x, y;
  if (!ParseNumber(s.substr(0, comma), x) || !ParseNumber(s.substr(comma + 1), y) || !FitsFloat(x) || !FitsFloat(y))
    return false;
  // Appended only after both numbers passed, so `out` grows by two or not at all. A drag counts on
  // this to find its second point at index 2.
  out.push_back(x);
  out.push_back(y);
  return true;
}
// "+HH:MM:SS": two or more digits of hours, then minutes and seconds below 60; at most a
// wait's longest. Whole seconds in `out`.
bool ParseClockAmount(const std::string& s, double& out) {
  const size_t firstColon = s.find(':');
  // The length test comes first so the indexing below stays inside the text. For "+01:30:00" the
  // first colon is at 3, the size 9 and the second colon at 6; "+100:00:00" moves each by one.
  if (s.size() < 9 || s[0] != '+' || firstColon == std::string::npos || firstColon < 3 || s.size() != firstColon + 6 ||
      s[firstColon + 3] != ':')
    return false;
  // Reads the characters from `from` up to but not including `to`; a sign or a blank among them
  // fails.
  auto digits = [&](size_t from, size_t to, int64_t& v) {
    v = 0;
    for (size_t i = from; i < to; ++i) {
      if (s[i] < '0' || s[i] > '9') return false;
      // Past the longest amount already: stop before the number can overflow.
      if (v > int64_t(Script::kMaxWaitSeconds)) return false;
      v = v * 10 + (s[i] - '0');
    }
    return true;
  };
  int64_t h, m, sec;
  if (!digits(1, firstColon, h) || !digits(firstColon + 1, firstColon + 3, m) ||
      !digits(firstColon + 4, firstColon + 6, sec) || m > 59 || sec > 59)
    return false;
  // The hours can pass the limit by one digit at most, to about 1e10, so the product stays near
  // 3.6e13 and fits. "+01:30:00" gives 5400.
  const int64_t total = h * 3600 + m * 60 + sec;
  if (total > int64_t(Script::kMaxWaitSeconds)) return false;
  out = double(total);
  return true;
}
}  // namespace

// On false, `words` holds what came before the open quote. "\r" counts as a blank because Load
// reads in binary and getline removes only the "\n", so a CRLF file would otherwise leave it on
// the last word.
bool Script::Split(std::string_view line, std::vector<std::string>& words) {
  words.clear();
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    if (i >= line.size()) break;
    // A "#" starts a comment only where a word would start; inside a word, as in "a#b", it is
    // kept.
    if (line[i] == '#') break;
    std::string w;
    if (line[i] == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char c = line[i++];
        // The character after a backslash is taken as it is, so "\n" gives a plain n. A backslash
        // that ends the line has nothing to escape and the quote is then unterminated.
        if (c == '\\' && i < line.size()) w += line[i++];
        else if (c == '"') {
          closed = true;
          break;
        } else w += c;
      }
      if (!closed) return false;
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') w += line[i++];
    }
    // A quoted empty word is kept, which lets a step expect an empty text. A closing quote ends
    // the word even with no blank after it.
    words.push_back(std::move(w));
  }
  return true;
}

// `out` is replaced but `errors` is only added to, and the result tells whether this call added
// one. After a failure out.steps still holds the good lines, so go by the result. An empty script
// is valid and has no steps.
bool Script::Parse(std::string_view text, const std::string& file, Script& out, std::vector<std::string>& errors,
                   const ScriptNames& names) {
  out.file = file;
  out.steps.clear();
  size_t before = errors.size();
  std::istringstream in{std::string(text)};
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    // Counted before blank and comment lines are skipped, so the number matches the line in the
    // file.
    ++n;
    auto fail = [&](const std::string& msg) { errors.push_back(file + ":" + std::to_string(n) + ": " + msg); };
    std::vector<std::string> w;
    if (!Split(line, w)) {
      fail("unterminated quote");
      continue;
    }
    if (w.empty()) continue;
    // A new step has the kind Wait, so a branch that forgets to set `kind` would quietly produce a
    // wait.
    ScriptStep s;
    s.line = n;
    s.text = line;
    const std::string cmd = w[0];
    std::vector<std::string> a(w.begin() + 1, w.end());
    // Both bounds are inclusive. It reports the usage error itself, so the caller only has to skip
    // the line.
    auto need = [&](size_t lo, size_t hi, const char* usage) {
      if (a.size() < lo || a.size() > hi) {
        fail(std::string("usage: ") + usage);
        return false;
      }
      return true;
    };
    using K = ScriptStep::Kind;
    if (cmd == "wait") {
      if (!need(1, 1, "wait SECONDS")) continue;
      if (!ParseSeconds(a[0], s.seconds)) {
        fail("wait needs a number of seconds from 0 to 1e9, not \"" + a[0] + "\"");
        continue;
      }
      s.kind = K::Wait;
    } else if (cmd == "wait-until") {
      if (a.size() < 2 || a.size() > 3 || (a[0] != "active" && a[0] != "inactive" && a[0] != "still")) {
        fail("usage: wait-until active|inactive|still PATH [TIMEOUT]");
        continue;
      }
      // Set first, then overwritten by ParseSeconds when the line has a third word.
      s.seconds = kDefaultUntilSeconds;
      if (a.size() == 3 && !ParseSeconds(a[2], s.seconds)) {
        fail("wait-until needs a timeout in seconds from 0 to 1e9, not \"" + a[2] + "\"");
        continue;
      }
      s.kind = a[0] == "active" ? K::WaitUntilActive : a[0] == "inactive" ? K::WaitUntilInactive : K::WaitUntilStill;
      // The state word now lives in `kind`, so the path moves to args[0], where the runner looks
      // for it.
      a = {a[1]};
    } else if (cmd == "press" || cmd == "release") {
      if (!need(1, 1, cmd == "press" ? "press CONTROL" : "release CONTROL")) continue;
      if (names.isControl && !names.isControl(a[0])) {
        fail("unknown control \"" + a[0] + "\" (a key, a button or an action of the controls table)");
        continue;
      }
      s.kind = cmd == "press" ? K::Press : K::Release;
    } else if (cmd == "click") {
      if (!need(1, 1, "click PATH")) continue;
      s.kind = K::Click;
    } else if (cmd == "move") {
      if (!need(1, 1, "move X,Y")) continue;
      if (!ParsePoint(a[0], s.numbers)) {
        fail("move needs a point X,Y in pixels, not \"" + a[0] + "\"");
        continue;
      }
      s.kind = K::Move;
    } else if (cmd == "drag") {
      if (!need(3, 3, "drag X1,Y1 X2,Y2 SECONDS")) continue;
      // If the second point is bad, the first is already in s.numbers, but the step is dropped
      // with the line.
      if (!ParsePoint(a[0], s.numbers) || !ParsePoint(a[1], s.numbers)) {
        fail("drag needs two points X,Y in pixels, not \"" + a[0] + " " + a[1] + "\"");
        continue;
      }
      if (!ParseSeconds(a[2], s.seconds)) {
        fail("drag needs a number of seconds from 0 to 1e9, not \"" + a[2] + "\"");
        continue;
      }
      s.kind = K::Drag;
    } else if (cmd == "wheel") {
      if (!need(1, 1, "wheel N")) continue;
      double v;
      // The runner casts this to float, and a double beyond a float's range must not reach that
      // cast.
      if (!ParseNumber(a[0], v) || !FitsFloat(v)) {
        fail("wheel needs a number within +-3.4e38, not \"" + a[0] + "\"");
        continue;
      }
      s.numbers = {v};
      s.kind = K::Wheel;
    } else if (cmd == "call") {
      // Only the number of words is checked: which argument fits depends on the operation, which
      // the runner finds on the object.
      if (!need(3, 4, "call PATH TYPE OPERATION [ARG]")) continue;
      s.kind = K::Call;
    } else if (cmd == "place") {
      if (a.size() != 4 && a.size() != 7) {
        fail("usage: place PATH X Y Z [RX RY RZ]");
        continue;
      }
      bool ok = true;
      // The numbers are only tested and stay as text in args. The runner's Place converts them
      // again without looking at the result, so it relies on this loop.
      for (size_t i = 1; i < a.size(); ++i) {
        double v;
        if (!ParseNumber(a[i], v) || !FitsFloat(v)) ok = false;
      }
      if (!ok) {
        fail("place needs numbers after the path, each within +-3.4e38");
        continue;
      }
      s.kind = K::Place;
    } else if (cmd == "background") {
      if (!need(1, 1, "background SECONDS")) continue;
      if (!ParseSeconds(a[0], s.seconds)) {
        fail("background needs a number of seconds from 0 to 1e9, not \"" + a[0] + "\"");
        continue;
      }
      s.kind = K::Background;
    } else if (cmd == "sdk") {
      if (a.size() != 1 || a[0] != "close") {
        fail("usage: sdk close");
        continue;
      }
      s.kind = K::SdkClose;
    } else if (cmd == "clock") {
      if (!need(1, 1, "clock +HH:MM:SS")) continue;
      if (!ParseClockAmount(a[0], s.seconds)) {
        fail("clock needs an amount +HH:MM:SS (minutes and seconds below 60, at most 1e9 seconds), not \"" + a[0] +
             "\"");
        continue;
      }
      s.kind = K::Clock;
    } else if (cmd == "expect") {
      if (a.empty()) {
        fail("usage: expect active|inactive|text|field|pref|absent|position|log|scene ...");
        continue;
      }
      std::string sub = a[0];
      // With the sub-command gone, the path, key, text or scene name is at args[0].
      a.erase(a.begin());
      if (sub == "active" || sub == "inactive") {
        if (!need(1, 1, "expect active PATH")) continue;
        s.kind = sub == "active" ? K::ExpectActive : K::ExpectInactive;
      } else if (sub == "text") {
        if (!need(2, 2, "expect text PATH \"TEXT\"")) continue;
        s.kind = K::ExpectText;
      } else if (sub == "field") {
        // An operator is looked for only among four words. "P T.F >= 5" becomes compare ">=" and
        // args P, T.F, 5, so the value is at args[2] with or without an operator. An unknown
        // operator leaves four words and fails the count below.
        if (a.size() == 4 && IsCompare(a[2])) {
          s.compare = a[2];
          a.erase(a.begin() + 2);
        }
        if (!need(3, 3, "expect field PATH TYPE.FIELD [OP] VALUE")) continue;
        if (a[1].find('.') == std::string::npos) {
          fail("expect field needs TYPE.FIELD, not \"" + a[1] + "\"");
          continue;
        }
        s.kind = K::ExpectField;
      } else if (sub == "pref") {
        if (a.size() == 4 && IsCompare(a[2])) {
          s.compare = a[2];
          a.erase(a.begin() + 2);
        }
        if (!need(3, 3, "expect pref KEY KIND [OP] VALUE")) continue;
        auto kind = ParseStoreKind(a[1]);
        if (!kind) {
          fail("unknown kind \"" + a[1] + "\" (int, float or string)");
          continue;
        }
        double v;
        // A string may be compared with any text, so only int and float need a number here.
        if (*kind != StoreKind::String && !ParseNumber(a[2], v)) {
          fail("\"" + a[2] + "\" is not a number");
          continue;
        }
        s.kind = K::ExpectPref;
      } else if (sub == "absent") {
        if (!need(1, 1, "expect absent KEY")) continue;
        s.kind = K::ExpectAbsent;
      } else if (sub == "position") {
        if (!need(4, 4, "expect position PATH AXIS OP VALUE")) continue;
        double v;
        // Here the operator is required and stays at args[2]; s.compare is not set.
        if ((a[1] != "x" && a[1] != "y" && a[1] != "z") || !IsCompare(a[2]) || !ParseNumber(a[3], v)) {
          fail("usage: expect position PATH x|y|z OP NUMBER");
          continue;
        }
        s.kind = K::ExpectPosition;
      } else if (sub == "log") {
        if (!need(1, 1, "expect log \"TEXT\"")) continue;
        // An empty text is found in every line, so the check would prove nothing.
        if (a[0].empty()) {
          fail("expect log needs a text to look for");
          continue;
        }
        s.kind = K::ExpectLog;
      } else if (sub == "scene") {
        if (!need(1, 1, "expect scene NAME")) continue;
        s.kind = K::ExpectScene;
      } else {
        fail("unknown expectation \"" + sub + "\"");
        continue;
      }
    } else if (cmd == "print") {
      // A single word is printed as it is, even if it is "position" or "field".
      if (a.size() == 1) s.kind = K::Print;
      else if (a.size() == 2 && a[0] == "position") s.kind = K::PrintPosition, a.erase(a.begin());
      else if (a.size() == 3 && a[0] == "field") s.kind = K::PrintField, a.erase(a.begin());
      else {
        fail("usage: print \"TEXT\" | print position PATH | print field PATH TYPE.FIELD");
        continue;
      }
    } else if (cmd == "screenshot") {
      if (!need(1, 1, "screenshot FILE")) continue;
      s.kind = K::Screenshot;
    } else if (cmd == "quit") {
      if (!need(0, 0, "quit")) continue;
      s.kind = K::Quit;
    } else {
      fail("unknown command \"" + cmd + "\"");
      continue;
    }
    // Only lines that passed their checks get here; the failed ones left through `continue`.
    s.args = std::move(a);
    out.steps.push_back(std::move(s));
  }
  return errors.size() == before;
}

bool Script::Load(const std::string& path, Script& out, std::vector<std::string>& errors, const ScriptNames& names) {
  // Taking an error code keeps is_directory from throwing; a path that does not exist gives false
  // and is reported by the open below.
  std::error_code ec;
  // A folder opens like a file here and reads as an empty script: refuse it by name.
  if (std::filesystem::is_directory(path, ec)) {
    errors.push_back(path + ": is a folder, not a script");
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    errors.push_back(path + ": cannot read the script");
    return false;
  }
  std::ostringstream ss;
  // An empty file copies nothing and marks only `ss` as failed; its text is then empty and parses
  // to a script without steps.
  ss << in.rdbuf();
  if (in.bad()) {
    errors.push_back(path + ": cannot read the script");
    return false;
  }
  return Parse(ss.str(), path, out, errors, names);
}

}  // namespace rr
