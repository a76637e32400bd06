// The log is one process-wide spdlog logger with a stderr sink, an optional file sink and a
// fan-out to the attached captures. Captures receive the bare message text.
// The logger flushes after every line: the game logs a handful of lines per scene, so the cost
// is a write call per line, and a crash or a kill loses nothing that was logged.
#include "platform/engine/core/Log.hpp"

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdio>

namespace rr {
namespace {

struct LogState {
  std::mutex mutex;
  std::shared_ptr<spdlog::sinks::stderr_color_sink_mt> err;
  std::shared_ptr<spdlog::sinks::rotating_file_sink_mt> file;
  std::unique_ptr<spdlog::logger> logger;
  std::vector<LogCapture*> captures;
  bool stderrOn = true;
  bool verbose = false;
  spdlog::level::level_enum stderrMinimum = spdlog::level::info;

  LogState() {
    err = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
    err->set_pattern("%^[%l]%$ %v");
    err->set_level(stderrMinimum);
    Rebuild();
  }
  void Rebuild() {
    std::vector<spdlog::sink_ptr> sinks;
    if (stderrOn) sinks.push_back(err);
    if (file) sinks.push_back(file);
    logger = std::make_unique<spdlog::logger>("rigrun", sinks.begin(), sinks.end());
    logger->set_level(spdlog::level::debug);
    logger->flush_on(spdlog::level::debug);
  }
  void SetStderrLevel() { err->set_level(verbose ? spdlog::level::debug : stderrMinimum); }
};

LogState& State() {
  static LogState* s = new LogState();  // never destroyed: logging from static destructors stays safe
  return *s;
}

spdlog::level::level_enum ToSpd(LogLevel l) {
  switch (l) {
    case LogLevel::Debug: return spdlog::level::debug;
    case LogLevel::Info: return spdlog::level::info;
    case LogLevel::Warn: return spdlog::level::warn;
    case LogLevel::Error: return spdlog::level::err;
  }
  return spdlog::level::info;
}

}  // namespace

namespace Log {

void Write(LogLevel level, std::string_view text) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.logger->log(ToSpd(level), "{}", text);
  for (LogCapture* c : s.captures) c->Append(level, text);
}

void SetStderr(bool on, LogLevel minimum) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.stderrOn = on;
  s.stderrMinimum = ToSpd(minimum);
  s.SetStderrLevel();
  s.Rebuild();
}

void SetVerbose(bool on) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.verbose = on;
  s.SetStderrLevel();
}

namespace {

// Whether new files can be made in the folder of `path` (moving the old logs needs that; a
// failed move would empty the old log, so a read-only folder keeps its log and adds to it).
bool CanAddFilesBeside(const std::string& path) {
  const std::string probe = path + ".probe";
  std::FILE* f = std::fopen(probe.c_str(), "wx");
  if (!f) return false;
  std::fclose(f);
  std::remove(probe.c_str());
  return true;
}

}  // namespace

bool SetFile(const std::string& path) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  if (s.file) s.file->flush();
  s.file.reset();
  if (!path.empty()) {
    std::string rotateError;
    if (CanAddFilesBeside(path)) {
      try {
        s.file =
            std::make_shared<spdlog::sinks::rotating_file_sink_mt>(path, kMaxLogBytes, std::size_t(kKeptLogs), true);
      } catch (const spdlog::spdlog_ex& e) {
        rotateError = e.what();
      }
    } else {
      rotateError = "the folder takes no new files";
    }
    // A folder that cannot take new files (read-only) may still hold a writable log: the run
    // then adds its lines to it instead of starting a fresh one.
    if (!s.file) {
      try {
        s.file =
            std::make_shared<spdlog::sinks::rotating_file_sink_mt>(path, kMaxLogBytes, std::size_t(kKeptLogs), false);
      } catch (const spdlog::spdlog_ex& e) {
        s.Rebuild();
        s.logger->log(spdlog::level::warn, "Cannot open the log file {}: {}", path, e.what());
        return false;
      }
    }
    s.file->set_pattern("[%Y-%m-%d %H:%M:%S.%e] [%l] %v");
    if (!rotateError.empty()) {
      s.Rebuild();
      s.logger->log(spdlog::level::info, "The log files cannot be rotated ({}); this run adds to {}", rotateError,
                    path);
      return true;
    }
  }
  s.Rebuild();
  return true;
}

}  // namespace Log

LogCapture::LogCapture() {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.captures.push_back(this);
}

LogCapture::~LogCapture() {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.captures.erase(std::remove(s.captures.begin(), s.captures.end(), this), s.captures.end());
}

void LogCapture::Append(LogLevel level, std::string_view text) {
  std::lock_guard lock(mutex_);
  lines_.push_back({level, std::string(text)});
}

std::vector<LogLine> LogCapture::Lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

std::vector<std::string> LogCapture::Texts(LogLevel level) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const auto& l : lines_)
    if (l.level == level) out.push_back(l.text);
  return out;
}

std::vector<std::string> LogCapture::Texts() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const auto& l : lines_) out.push_back(l.text);
  return out;
}

bool LogCapture::Contains(std::string_view text) const { return Count(text) > 0; }

int LogCapture::Count(std::string_view text) const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(
      std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.text == text; }));
}

int LogCapture::CountPrefix(std::string_view prefix) const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(
      std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.text.starts_with(prefix); }));
}

void LogCapture::Clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

std::vector<LogLine> LogCapture::Take() {
  std::lock_guard lock(mutex_);
  std::vector<LogLine> out;
  out.swap(lines_);
  return out;
}

}  // namespace rr
