// Where the analytics stand-ins send their events: each event is kept in memory (tests read
// them) and appended as one JSON line to analytics.jsonl in the data folder, flushed at once
// so a crash loses nothing written before it. A line looks like
//   {"time":12.34,"source":"progression","name":"Complete Level0","params":{"status":"complete"}}
// with the time in seconds of the run's (virtual) real time. A file that cannot be written is
// logged once; the events are still kept in memory.
#pragma once

#include "platform/engine/core/World.hpp"

#include <fstream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace rr {

struct AnalyticsParam {
  std::string key;
  std::variant<long long, double, std::string, bool> value;
};

struct AnalyticsEvent {
  std::string source;  // which service sent it: "progression", ...
  std::string name;
  std::vector<AnalyticsParam> params;
  double time = 0;

  const AnalyticsParam* Find(std::string_view key) const;
  // The parameter as text ("" when absent).
  std::string Text(std::string_view key) const;
};

class AnalyticsSink : public WorldSystem {
 public:
  // The world's sink, added when missing.
  static AnalyticsSink& Of(World& world);
  // Sends to the current world's sink.
  static void Send(AnalyticsEvent e);

  void Record(AnalyticsEvent e);
  const std::vector<AnalyticsEvent>& Events() const { return events_; }
  std::vector<AnalyticsEvent> EventsFrom(std::string_view source) const;
  std::string FilePath() const;
  // One JSON line for the event, without the line break.
  static std::string ToJsonLine(const AnalyticsEvent& e);

 private:
  explicit AnalyticsSink(World& world) : world_(world) {}
  World& world_;
  std::vector<AnalyticsEvent> events_;
  std::ofstream file_;
  bool opened_ = false, failed_ = false;
};

}  // namespace rr
