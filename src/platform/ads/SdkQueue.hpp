// The ad SDK stand-ins' one notification queue and their shared state: the configuration
// (AdSdkConfig), a random source of their own, the load scripts' positions, the trace and the
// full-screen ad on screen.
//
// A notification is never delivered inside the call that causes it: it is queued with a
// latency of real time and delivered in the input phase of the first later frame whose real
// time has reached it (latency 0 = the next frame), after input and before OnStart. A
// notification of an object that has gone (a destroyed view or ad, a replaced MAX banner) is
// dropped. While the world is suspended nothing is delivered to the game; a full-screen ad's
// reward notices and its close come in the frame it closes, right after the game resumes.
//
// An exception escaping a handler is logged "Unhandled error in <where>: <what>" and the
// queue goes on.
#pragma once

#include "platform/ads/AdSdkConfig.hpp"
#include "platform/engine/core/Random.hpp"
#include "platform/engine/core/World.hpp"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rr {

// One line of the trace: a call into an SDK or a delivered notification.
struct SdkTraceRecord {
  int64_t tUs = 0;
  uint64_t frame = 0;
  std::string sdk;   // "max" or "admob"
  std::string kind;  // "call" or "notify"
  std::string name;
  std::string unit;
  std::vector<std::string> args;
  std::string result;
};

class SdkQueue : public WorldSystem {
 public:
  // The world's queue, added (with the shipped configuration) when missing.
  static SdkQueue& Of(World& world);
  // The current world's queue, added when missing.
  static SdkQueue& Current();

  // After the input and UI systems.
  int Order() const override { return 100; }
  void BeginFrame() override;

  // Drops every queued notification and all SDK state (initialisations, loaded ads, views,
  // script positions, the full-screen ad) and uses `config` from now on. Sets the platform's
  // reachability; opens the trace file when tracing.
  void Configure(AdSdkConfig config);
  // The shipped configuration with `patchJson` merged on top (tests); false with the errors.
  bool ConfigureFromJson(std::string_view patchJson, std::vector<std::string>* errors = nullptr);
  const AdSdkConfig& Config() const { return config_; }
  // Whether this run is headless (the full-screen ad's auto close defaults to it).
  void SetHeadless(bool headless) { headless_ = headless; }

  // Queues `deliver` to run `delayUs` of real time from now, at the earliest in the next frame;
  // dropped when `alive` has expired by then (an empty `alive` never expires).
  void Post(std::string sdk, std::string name, std::string unit, std::vector<std::string> args, int64_t delayUs,
            std::function<void()> deliver, std::weak_ptr<const void> alive = {});
  // Records a call (with its result: "ok", "true", "false", "throw: ...").
  void TraceCall(std::string_view sdk, std::string_view name, std::string_view unit, std::vector<std::string> args,
                 std::string result = "ok");
  const std::vector<SdkTraceRecord>& Trace() const { return trace_; }
  size_t Pending() const { return queue_.size(); }

  // The next load result for (sdk, format, unit): the script's next entry, else by fill rate.
  LoadResult NextLoad(std::string_view sdk, std::string_view format, std::string_view unit);
  // A latency drawn from the format's range.
  int64_t LatencyUs(int64_t lo, int64_t hi);
  const AdFormatConfig& Format(std::string_view sdk, std::string_view format, std::string_view unit) const;
  // Traces the call and throws the error text scripted for it, if any. `call` names the SDK
  // call ("CreateBanner", "ShowInterstitial", "Load"...).
  void MaybeThrow(std::string_view sdk, std::string_view format, std::string_view unit, std::string_view call,
                  const std::vector<std::string>& args);
  // The same for network-level calls (InitializeSdk, Initialize).
  void MaybeThrowNetwork(std::string_view sdk, std::string_view call);

  // --- Full-screen ads ---
  struct FullScreenShow {
    std::string sdk, format, unit, network;
    int rewardNotices = 0;  // rewarded formats only
    double rewardAfterSeconds = 4.0;
    std::function<void()> displayed, reward, hidden, clicked;
    std::weak_ptr<const void> alive;
  };
  // Puts the ad on screen: its displayed notice comes next frame and suspends the game.
  void ShowFullScreen(FullScreenShow show);
  bool FullScreenOpen() const { return full_ != nullptr; }
  // On screen: displayed and not yet closed.
  bool FullScreenDisplayed() const { return full_ && full_->displayed; }
  const FullScreenShow* FullScreen() const { return full_ ? &full_->show : nullptr; }
  // Seconds of real time since the ad was displayed (0 before).
  double FullScreenSeconds() const;
  bool CloseButtonShown() const;
  // Closes the ad on screen (the Close button, Escape, a script's step); false when none is
  // displayed. The game resumes, then the reward notices and the close are delivered.
  bool CloseFullScreen();
  // A tap on the ad's body: its clicked notice (delivered once the game resumes), then the
  // configured click address is opened; false when no ad is displayed.
  bool ClickFullScreen();

  // Each stand-in's own state, kept here so that Configure resets it.
  std::shared_ptr<void> maxState, admobState, consentState;

 private:
  explicit SdkQueue(World& world) : world_(world) {}
  struct Item {
    uint64_t seq;
    int64_t dueUs;
    uint64_t postedFrame;
    std::string sdk, name, unit;
    std::vector<std::string> args;
    std::function<void()> deliver;
    std::weak_ptr<const void> alive;
    bool tracked;  // `alive` was given
  };
  struct Full {
    FullScreenShow show;
    bool displayed = false;
    int64_t displayedUs = 0;
    bool rewardsQueued = false;
  };
  void Deliver(Item& item);
  void WriteTrace(const SdkTraceRecord& r);
  void FinishFullScreen();

  World& world_;
  AdSdkConfig config_;
  bool headless_ = true;
  RandomSource rng_;
  std::deque<Item> queue_;
  uint64_t seq_ = 0;
  std::vector<SdkTraceRecord> trace_;
  std::string tracePath_;
  std::vector<std::pair<std::string, size_t>> cursors_;
  std::unique_ptr<Full> full_;
};

}  // namespace rr
