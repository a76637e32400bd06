/*
 * Turns progression reports into analytics events and passes them straight to AnalyticsSink.
 * Initialize only sets a flag, which decides whether Report warns and never whether it sends.
 */
#include "platform/services/ProgressionAnalytics.hpp"

#include "platform/engine/core/Log.hpp"
#include "platform/engine/core/Statics.hpp"
#include "platform/services/AnalyticsSink.hpp"

#include <string>

namespace rr {

namespace {
// A function-local static is built at the first call, so it does not depend on the order in which
// files set up their globals.
Resettable<bool>& Initialized() {
  static Resettable<bool> on{false};
  return on;
}
Resettable<bool>& WarnedEarly() {
  static Resettable<bool> warned{false};
  return warned;
}
}  // namespace

void ProgressionAnalytics::Initialize() {
  if (Initialized()) return;
  Initialized() = true;
  Log::Info("Progression analytics initialised");
}

bool ProgressionAnalytics::IsInitialized() { return Initialized(); }

const char* ProgressionAnalytics::StatusName(ProgressionStatus s) {
  switch (s) {
    case ProgressionStatus::Start: return "start";
    case ProgressionStatus::Complete: return "complete";
    case ProgressionStatus::Fail: return "fail";
  }
  // Reached only by a number outside the three enumerators.
  return "start";
}

void ProgressionAnalytics::Report(ProgressionStatus status, std::string_view name) {
  // The second flag limits this to one warning, however many early reports follow.
  if (!Initialized() && !WarnedEarly()) {
    WarnedEarly() = true;
    Log::Warn("Progression event \"{}\" reported before progression analytics was initialised", name);
  }
  AnalyticsEvent e;
  e.source = "progression";
  e.name = std::string(name);
  e.params.push_back({"status", std::string(StatusName(status))});
  AnalyticsSink::Send(std::move(e));
}

}  // namespace rr
