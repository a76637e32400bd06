// Stand-in for the analytics and remote-configuration service: a dependency check, the
// analytics switch and events (to the analytics sink, source "firebase"), and remote
// configuration (defaults, fetch, activate, boolean read).
//
// Every asynchronous step ends exactly once, with an outcome (ok, fault or cancel) given by the
// configuration ("firebase" in the ads configuration); its continuation runs on the main
// thread in a later frame and is dropped when the asker has gone. A fetch that is to succeed
// is a real GET of `remoteConfigUrl` (2 s timeout): a 200 whose body is a JSON object of
// values is fetched; anything else (no address, offline, a timeout, another status or body)
// faults. Activation makes the fetched values the ones read.
#pragma once

#include "platform/services/AnalyticsSink.hpp"
#include "platform/services/ServiceQueue.hpp"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rr {

enum class DependencyStatus {
  Available,
  UnavailableDisabled,
  UnavailableInvalid,
  UnavailableMissing,
  UnavailablePermission,
  UnavailableUpdaterequired,
  UnavailableUpdating,
  UnavailableOther
};
const char* DependencyStatusName(DependencyStatus status);
bool ParseDependencyStatus(std::string_view name, DependencyStatus& out);

// The default app, once the dependencies were found available.
struct FirebaseApp {
  bool valid = false;
  std::string name;
};

class Firebase {
 public:
  static void CheckAndFixDependencies(std::function<void(DependencyStatus)> done, std::weak_ptr<const void> alive);
  static FirebaseApp DefaultApp();
  // On by default; while off, events are dropped.
  static void SetAnalyticsCollectionEnabled(bool on);
  static void LogEvent(std::string_view name, std::vector<AnalyticsParam> params = {});
};

class RemoteConfig {
 public:
  using Done = std::function<void(StepOutcome)>;
  static void SetDefaults(std::map<std::string, bool> defaults, Done done, std::weak_ptr<const void> alive);
  static void Fetch(double cacheExpirationSeconds, Done done, std::weak_ptr<const void> alive);
  static void Activate(Done done, std::weak_ptr<const void> alive);
  // The active value of `key` (the fetched one after activation, else the default; false when
  // neither has it) read as a boolean: JSON true and false, 1 and 0, and the texts "true",
  // "false", "yes", "no", "on", "off" in any case. Anything else throws std::runtime_error.
  static bool GetBool(const std::string& key);
};

}  // namespace rr
