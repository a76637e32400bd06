// The game's log: plain text lines at four levels, written to every attached sink.
// Sinks: standard error, a file in the data folder, and an in-memory capture for tests.
// Debug lines go to the file and the captures; standard error shows them only when verbose.
// Safe to call from any thread (the store's checkpoint worker logs too).
#pragma once

#include <fmt/format.h>

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace rr {

enum class LogLevel { Debug, Info, Warn, Error };

struct LogLine {
  LogLevel level;
  std::string text;
};

// Keeps every line written while attached; tests assert on exact texts.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogLine> Lines() const;
  std::vector<std::string> Texts(LogLevel level) const;
  std::vector<std::string> Texts() const;
  bool Contains(std::string_view text) const;
  int Count(std::string_view text) const;
  // Lines whose text starts with the prefix.
  int CountPrefix(std::string_view prefix) const;
  void Clear();
  // The lines so far, and the capture emptied, in one step (no line is lost between the two).
  std::vector<LogLine> Take();

  void Append(LogLevel level, std::string_view text);

 private:
  mutable std::mutex mutex_;
  std::vector<LogLine> lines_;
};

namespace Log {

void Write(LogLevel level, std::string_view text);

inline void Debug(std::string_view text) { Write(LogLevel::Debug, text); }
inline void Info(std::string_view text) { Write(LogLevel::Info, text); }
inline void Warn(std::string_view text) { Write(LogLevel::Warn, text); }
inline void Error(std::string_view text) { Write(LogLevel::Error, text); }

template <class... A>
void Debug(fmt::format_string<A...> f, A&&... a) {
  Write(LogLevel::Debug, fmt::format(f, std::forward<A>(a)...));
}
template <class... A>
void Info(fmt::format_string<A...> f, A&&... a) {
  Write(LogLevel::Info, fmt::format(f, std::forward<A>(a)...));
}
template <class... A>
void Warn(fmt::format_string<A...> f, A&&... a) {
  Write(LogLevel::Warn, fmt::format(f, std::forward<A>(a)...));
}
template <class... A>
void Error(fmt::format_string<A...> f, A&&... a) {
  Write(LogLevel::Error, fmt::format(f, std::forward<A>(a)...));
}

// Standard error is on by default; headless automation may quiet info lines.
void SetStderr(bool on, LogLevel minimum = LogLevel::Info);
// Debug lines on standard error too (the --verbose flag).
void SetVerbose(bool on);
// Opens (empty path: closes) the log file for this run. A file left by earlier runs moves to
// NAME.1.EXT, the one before to NAME.2.EXT, and so on up to kKeptLogs; older ones are deleted.
// Every line reaches the file as it is written, so a run that is killed leaves all its lines.
// A run's file past kMaxLogBytes moves along the same way.
inline constexpr int kKeptLogs = 4;
inline constexpr std::size_t kMaxLogBytes = 8u << 20;
bool SetFile(const std::string& path);

}  // namespace Log
}  // namespace rr
