/*
 * Records analytics events per world, both in memory and as lines appended to a file. Send finds
 * or creates the current world's sink through Of and hands the event to Record, which stamps the
 * time, writes the line from ToJsonLine and then stores the event. The file is opened by the first
 * Record, and one failure stops file writing for the life of the sink.
 */
#include "platform/services/AnalyticsSink.hpp"

#include "platform/engine/core/Log.hpp"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>

namespace rr {

const AnalyticsParam* AnalyticsEvent::Find(std::string_view key) const {
  // With duplicate keys the first one is returned, while ToJsonLine keeps the last value.
  for (const auto& p : params)
    if (p.key == key) return &p;
  return nullptr;
}

std::string AnalyticsEvent::Text(std::string_view key) const {
  const AnalyticsParam* p = Find(key);
  if (!p) return {};
  if (auto* s = std::get_if<std::string>(&p->value)) return *s;
  if (auto* i = std::get_if<long long>(&p->value)) return std::to_string(*i);
  if (auto* b = std::get_if<bool>(&p->value)) return *b ? "true" : "false";
  // The JSON form of a double is short and keeps its value: 0.1 gives "0.1" where std::to_string
  // gives "0.100000".
  return nlohmann::json(std::get<double>(p->value)).dump();
}

AnalyticsSink& AnalyticsSink::Of(World& world) {
  if (auto* s = world.GetSystem<AnalyticsSink>()) return *s;
  auto s = std::unique_ptr<AnalyticsSink>(new AnalyticsSink(world));
  AnalyticsSink& ref = *s;
  world.AddSystem(std::move(s));
  return ref;
}

void AnalyticsSink::Send(AnalyticsEvent e) { Of(World::Current()).Record(std::move(e)); }

std::string AnalyticsSink::FilePath() const {
  return (std::filesystem::path(world_.DataDir()) / "analytics.jsonl").string();
}

std::string AnalyticsSink::ToJsonLine(const AnalyticsEvent& e) {
  nlohmann::ordered_json params = nlohmann::ordered_json::object();
  for (const auto& p : e.params) std::visit([&](const auto& v) { params[p.key] = v; }, p.value);
  nlohmann::ordered_json line = {{"time", e.time}, {"source", e.source}, {"name", e.name}, {"params", params}};
  // Text that is not valid UTF-8 is written with replacement characters rather than lost.
  return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void AnalyticsSink::Record(AnalyticsEvent e) {
  // Overwrites any time the caller set: 12340000 microseconds become 12.34.
  e.time = double(world_.Clock().realUs) * 1e-6;
  if (!opened_) {
    // Set before the attempt, so a failed open is not tried again for each event.
    opened_ = true;
    file_.open(FilePath(), std::ios::app | std::ios::binary);
    if (!file_) {
      failed_ = true;
      Log::Warn("Cannot write analytics events to {}; they are kept in memory only", FilePath());
    }
  }
  if (!failed_) {
    file_ << ToJsonLine(e) << '\n';
    file_.flush();
    if (!file_) {
      failed_ = true;
      Log::Warn("Writing analytics events to {} failed; they are kept in memory only", FilePath());
    }
  }
  // Moved last, because the line above is made from the same event.
  events_.push_back(std::move(e));
}

std::vector<AnalyticsEvent> AnalyticsSink::EventsFrom(std::string_view source) const {
  std::vector<AnalyticsEvent> out;
  for (const auto& e : events_)
    if (e.source == source) out.push_back(e);
  return out;
}

}  // namespace rr
