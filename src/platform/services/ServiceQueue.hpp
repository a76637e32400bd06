// The online services' stand-ins (analytics and remote configuration, attribution) share this
// queue and their configuration, the part of the ads configuration under "firebase",
// "solarEngine" and "connectivity" (the ad SDKs' queue hands it over when it is configured).
//
// As with the ad SDKs, an answer is never given inside the call that asks for it: it is queued
// with a latency of real time and delivered on the main thread in the input phase of the first
// later frame whose real time has reached it; it is dropped when its asker has gone (`alive`
// expired) and held while the world is suspended. With a trace file set, each call and delivery
// is one more line of the ad SDKs' trace.
#pragma once

#include "platform/engine/core/World.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rr {

// How one asynchronous step of a stand-in ends.
enum class StepOutcome { Ok, Fault, Cancel };

struct FirebaseConfig {
  std::string dependencyStatus = "Available";  // a DependencyStatus name
  StepOutcome setDefaults = StepOutcome::Ok, fetch = StepOutcome::Ok, activate = StepOutcome::Ok;
  std::string remoteConfigUrl;  // none: every fetch faults
  int64_t fetchTimeoutMs = 2000;
};

struct SolarEngineConfig {
  int initCode = 0;
  int attributionError = 0;                                  // not 0: the attribution fails with it
  std::string attributionJson = R"({"channel":"organic"})";  // the attribution data on success
};

struct ConnectivityConfig {
  std::string probeUrl;  // beats the connectivity check's own address when set
  int64_t timeoutMs = 4000;
};

struct ServiceConfig {
  FirebaseConfig firebase;
  SolarEngineConfig solarEngine;
  ConnectivityConfig connectivity;
};

class ServiceQueue : public WorldSystem {
 public:
  // The world's queue, added (with the default configuration) when missing.
  static ServiceQueue& Of(World& world);
  static ServiceQueue& Current();

  // With the other input-phase services.
  int Order() const override { return 100; }
  void BeginFrame() override;

  // Drops every queued answer and the stand-ins' state, and uses `config` from now on; trace
  // lines go to `tracePath` (none when empty).
  void Configure(ServiceConfig config, std::string tracePath = {});
  const ServiceConfig& Config() const { return config_; }

  // Queues `deliver` `delayUs` of real time from now (at the earliest in the next frame).
  void Post(std::string service, std::string name, std::vector<std::string> args, int64_t delayUs,
            std::function<void()> deliver, std::weak_ptr<const void> alive = {});
  void TraceCall(std::string_view service, std::string_view name, std::vector<std::string> args,
                 std::string_view result = "ok");
  // A delivered answer that did not come through this queue (an HTTP result).
  void TraceNotify(std::string_view service, std::string_view name, std::vector<std::string> args) {
    TraceLine(service, "notify", name, "", args, "");
  }
  // One line of the trace file, now (nothing without a trace file); the ad SDKs' lines too.
  void TraceLine(std::string_view service, std::string_view kind, std::string_view name, std::string_view unit,
                 const std::vector<std::string>& args, std::string_view result);
  size_t Pending() const { return queue_.size(); }

  // Each stand-in's own state, kept here so that Configure resets it.
  std::shared_ptr<void> firebaseState, solarEngineState;

 private:
  explicit ServiceQueue(World& world) : world_(world) {}
  struct Item {
    uint64_t seq;
    int64_t dueUs;
    uint64_t postedFrame;
    std::string service, name;
    std::vector<std::string> args;
    std::function<void()> deliver;
    std::weak_ptr<const void> alive;
    bool tracked;
  };

  World& world_;
  ServiceConfig config_;
  std::string tracePath_;
  std::vector<Item> queue_;
  uint64_t seq_ = 0;
};

}  // namespace rr
