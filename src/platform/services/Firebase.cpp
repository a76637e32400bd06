/*
 * Answers dependency checks, analytics calls and remote-configuration steps, mostly by posting
 * continuations to the current world's ServiceQueue so that callers hear back in a later frame.
 * Outcomes come from the queue's configuration, except that a fetch configured to succeed is
 * decided by a real GET through HttpClient. One State hangs off the queue and values move through
 * it one way: a fetch fills `fetched`, activation copies that to `active`, and reads look in
 * `active` before `defaults`. A caller has to wait for the fetch to end before activating, or the
 * earlier values stay in use.
 */
#include "platform/services/Firebase.hpp"

#include "platform/services/HttpClient.hpp"
#include "platform/services/Reachability.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <stdexcept>

namespace rr {

namespace {

constexpr const char* kService = "firebase";
// Indexed by the enum's number, and parsing turns the index back into the enum, so the order here
// must match DependencyStatus.
constexpr const char* kStatusNames[] = {"Available",           "UnavailableDisabled",   "UnavailableInvalid",
                                        "UnavailableMissing",  "UnavailablePermission", "UnavailableUpdaterequired",
                                        "UnavailableUpdating", "UnavailableOther"};

// Owned by the queue's `firebaseState`. Continuations hold it weakly, so a GET that ends after the
// queue was reconfigured finds its old state gone and writes nothing.
struct State {
  bool analyticsOn = true;
  bool available = false;
  nlohmann::json defaults = nlohmann::json::object();
  nlohmann::json fetched;  // null until a fetch succeeds
  nlohmann::json active = nlohmann::json::object();
};

// Creates the state on first use. The cast relies on `firebaseState` holding nothing but a State.
State& StateOf(ServiceQueue& q) {
  if (!q.firebaseState) q.firebaseState = std::make_shared<State>();
  return *static_cast<State*>(q.firebaseState.get());
}

const char* OutcomeName(StepOutcome o) {
  return o == StepOutcome::Ok ? "ok" : o == StepOutcome::Fault ? "fault" : "cancel";
}

// Ends a step in the next frame with `outcome`, running `apply` first when it is ok.
void Finish(ServiceQueue& q, const char* name, StepOutcome outcome, RemoteConfig::Done done,
            std::weak_ptr<const void> alive, std::function<void()> apply = {}) {
  // A delay of 0 still means a later frame, because the queue skips items posted in the current
  // one. If `alive` has expired by then, the whole item is dropped, so `apply` does not run
  // either.
  q.Post(
      kService, name, {OutcomeName(outcome)}, 0,
      [outcome, done = std::move(done), apply = std::move(apply)] {
        // Applied before `done`, so that the callback already reads the new values.
        if (outcome == StepOutcome::Ok && apply) apply();
        if (done) done(outcome);
      },
      std::move(alive));
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

const char* DependencyStatusName(DependencyStatus status) { return kStatusNames[static_cast<int>(status)]; }

// Writes `out` only on a match; the dependency check relies on this to keep its preset value.
bool ParseDependencyStatus(std::string_view name, DependencyStatus& out) {
  for (int i = 0; i < static_cast<int>(std::size(kStatusNames)); ++i)
    if (name == kStatusNames[i]) {
      out = static_cast<DependencyStatus>(i);
      return true;
    }
  return false;
}

void Firebase::CheckAndFixDependencies(std::function<void(DependencyStatus)> done, std::weak_ptr<const void> alive) {
  ServiceQueue& q = ServiceQueue::Current();
  DependencyStatus status = DependencyStatus::Available;
  // An unknown name in the configuration leaves `status` at Available.
  ParseDependencyStatus(q.Config().firebase.dependencyStatus, status);
  q.TraceCall(kService, "CheckAndFixDependencies", {});
  // StateOf runs first to make sure the state exists; otherwise the weak pointer could be taken
  // from an empty one.
  std::weak_ptr<void> state = (StateOf(q), q.firebaseState);
  q.Post(
      kService, "DependenciesChecked", {DependencyStatusName(status)}, 0,
      [status, state, done = std::move(done)] {
        // Set on delivery and before `done`, so DefaultApp is already valid inside the callback. A
        // later check with another status turns it off again.
        if (auto s = state.lock()) static_cast<State*>(s.get())->available = status == DependencyStatus::Available;
        if (done) done(status);
      },
      std::move(alive));
}

FirebaseApp Firebase::DefaultApp() {
  if (!StateOf(ServiceQueue::Current()).available) return {};
  return {true, "[DEFAULT]"};
}

void Firebase::SetAnalyticsCollectionEnabled(bool on) {
  ServiceQueue& q = ServiceQueue::Current();
  q.TraceCall(kService, "SetAnalyticsCollectionEnabled", {on ? "true" : "false"});
  StateOf(q).analyticsOn = on;
}

void Firebase::LogEvent(std::string_view name, std::vector<AnalyticsParam> params) {
  ServiceQueue& q = ServiceQueue::Current();
  // The switch is read at the call: an event dropped here is not sent once collection is back on.
  if (!StateOf(q).analyticsOn) return;
  AnalyticsEvent e;
  e.source = kService;
  e.name = std::string(name);
  e.params = std::move(params);
  AnalyticsSink::Send(std::move(e));
}

void RemoteConfig::SetDefaults(std::map<std::string, bool> defaults, Done done, std::weak_ptr<const void> alive) {
  ServiceQueue& q = ServiceQueue::Current();
  q.TraceCall(kService, "SetDefaults", {});
  StateOf(q);
  std::weak_ptr<void> state = q.firebaseState;
  Finish(q, "DefaultsSet", q.Config().firebase.setDefaults, std::move(done), std::move(alive),
         [state, defaults = std::move(defaults)] {
           // Merges key by key, so a default set earlier and not named again keeps its value.
           if (auto s = state.lock())
             for (const auto& [k, v] : defaults) static_cast<State*>(s.get())->defaults[k] = v;
         });
}

void RemoteConfig::Fetch(double cacheExpirationSeconds, Done done, std::weak_ptr<const void> alive) {
  ServiceQueue& q = ServiceQueue::Current();
  const FirebaseConfig& c = q.Config().firebase;
  // The cache time only reaches the trace, cut to whole seconds (1.5 is written as "1"); no
  // earlier result is reused.
  q.TraceCall(kService, "Fetch", {std::to_string(static_cast<long long>(cacheExpirationSeconds)), c.remoteConfigUrl});
  if (c.fetch != StepOutcome::Ok || c.remoteConfigUrl.empty() ||
      Reachability::Get() == NetworkReachability::NotReachable) {
    // A configured fault or cancel passes through as it is; a configured ok, here without an
    // address or offline, becomes a fault.
    Finish(q, "Fetched", c.fetch == StepOutcome::Ok ? StepOutcome::Fault : c.fetch, std::move(done), std::move(alive));
    return;
  }
  StateOf(q);
  std::weak_ptr<void> state = q.firebaseState;
  HttpClient::Of(World::Current())
      .Get(
          c.remoteConfigUrl, std::chrono::milliseconds(c.fetchTimeoutMs),
          [state, done = std::move(done)](const HttpResult& r) {
            nlohmann::json values;
            // Parsing with exceptions off gives a discarded value for bad JSON, which is no object
            // and so faults, as does a valid array such as [1].
            if (r.status == 200) values = nlohmann::json::parse(r.body, nullptr, false);
            // Taken before the move below, which leaves `values` null.
            const bool ok = values.is_object();
            if (ok)
              if (auto s = state.lock()) static_cast<State*>(s.get())->fetched = std::move(values);
            if (done) done(ok ? StepOutcome::Ok : StepOutcome::Fault);
          },
          std::move(alive));
}

void RemoteConfig::Activate(Done done, std::weak_ptr<const void> alive) {
  ServiceQueue& q = ServiceQueue::Current();
  q.TraceCall(kService, "Activate", {});
  StateOf(q);
  std::weak_ptr<void> state = q.firebaseState;
  Finish(q, "Activated", q.Config().firebase.activate, std::move(done), std::move(alive), [state] {
    if (auto s = state.lock()) {
      auto* st = static_cast<State*>(s.get());
      // Without a successful fetch the active values stay as they are, and the step still ends
      // with its configured outcome.
      if (st->fetched.is_object()) st->active = st->fetched;
    }
  });
}

bool RemoteConfig::GetBool(const std::string& key) {
  const State& s = StateOf(ServiceQueue::Current());
  const nlohmann::json* v = nullptr;
  // An active value hides the default even when it cannot be read as a boolean: the read then
  // throws and does not fall back.
  if (auto it = s.active.find(key); it != s.active.end()) v = &*it;
  else if (auto d = s.defaults.find(key); d != s.defaults.end()) v = &*d;
  if (!v) return false;
  if (v->is_boolean()) return v->get<bool>();
  // 1 and 0 pass, while 2 and the float 1.0 fall through to the throw.
  if (v->is_number_integer() && (*v == 0 || *v == 1)) return *v == 1;
  if (v->is_string()) {
    const std::string text = v->get<std::string>();
    for (const char* t : {"true", "yes", "on"})
      if (EqualsNoCase(text, t)) return true;
    for (const char* f : {"false", "no", "off"})
      if (EqualsNoCase(text, f)) return false;
  }
  throw std::runtime_error("The value of \"" + key + "\" is not a boolean: " + v->dump());
}

}  // namespace rr
