#include "platform/ads/SdkQueue.hpp"

#include "platform/ads/SdkOverlay.hpp"

#include "platform/engine/core/InputState.hpp"
#include "platform/engine/core/Log.hpp"
#include "platform/services/Application.hpp"
#include "platform/services/NextDue.hpp"
#include "platform/services/ServiceQueue.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace rr {

namespace {

// Sets the label before opening, so errors name the file even when it is absent. A file that
// cannot be opened reads as an empty JSON object, which still goes through the normal build.
std::string ShippedConfigText(const std::string& assetsDir, std::string& label) {
  label = "config/ads.json";
  std::FILE* f = std::fopen((assetsDir + "/config/ads.json").c_str(), "rb");
  if (!f) return "{}";
  std::string text;
  char buf[4096];
  size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  std::fclose(f);
  return text;
}

// A weak pointer that was given an owner (as opposed to an empty one).
bool Tracked(const std::weak_ptr<const void>& alive) {
  // expired() is true both for an empty pointer and for one whose owner has died. Ownership order
  // tells them apart: an empty pointer is equivalent only to another one without an owner.
  const std::weak_ptr<const void> none;
  return alive.owner_before(none) || none.owner_before(alive);
}

const char* SdkName(std::string_view sdk) { return sdk == "max" ? "MAX" : sdk == "admob" ? "AdMob" : "consent"; }

}  // namespace

SdkQueue& SdkQueue::Of(World& world) {
  // The system is registered before it is configured. When the shipped settings do not build, the
  // errors go to the world and the queue is still returned, holding its default configuration.
  if (auto* q = world.GetSystem<SdkQueue>()) return *q;
  auto owned = std::unique_ptr<SdkQueue>(new SdkQueue(world));
  SdkQueue* q = owned.get();
  world.AddSystem(std::move(owned));
  SdkOverlay::Of(world);
  std::vector<std::string> errors;
  std::string label;
  std::string text = ShippedConfigText(world.AssetsDir(), label);
  AdSdkConfig config;
  if (AdSdkConfig::Build({{label, text}}, config, errors)) q->Configure(std::move(config));
  else world.ReportDataErrors(errors);
  return *q;
}

SdkQueue& SdkQueue::Current() { return Of(World::Current()); }

void SdkQueue::Configure(AdSdkConfig config) {
  // The suspension must be lifted before the ad is dropped, since nothing would be left afterwards
  // to resume the world.
  if (full_ && full_->displayed) world_.Suspend("ad", false);
  full_.reset();
  queue_.clear();
  cursors_.clear();
  trace_.clear();
  maxState.reset();
  admobState.reset();
  consentState.reset();
  config_ = std::move(config);
  // A seed in the configuration wins over the world's own. Seeding here makes the fill and latency
  // draws repeat from one run to the next.
  rng_.Seed(config_.seed ? *config_.seed : world_.Options().seed);
  Reachability::Set(config_.reachability);
  tracePath_.clear();
  if (config_.trace) {
    tracePath_ = (std::filesystem::path(world_.DataDir()) / config_.traceFile).string();
    // Opening for writing and closing at once empties the file, so lines of an earlier run do not
    // stay in front of the new ones. The service queue gets the same path and writes the lines.
    if (std::FILE* f = std::fopen(tracePath_.c_str(), "wb")) std::fclose(f);
  }
  ServiceQueue::Of(world_).Configure(config_.services, tracePath_);
}

bool SdkQueue::ConfigureFromJson(std::string_view patchJson, std::vector<std::string>* errors) {
  std::vector<std::string> errs;
  std::string label;
  std::string text = ShippedConfigText(world_.AssetsDir(), label);
  AdSdkConfig config;
  // Builds into a local configuration, so a bad patch leaves the running configuration and the
  // queue as they were.
  if (!AdSdkConfig::Build({{label, text}, {"test", std::string(patchJson)}}, config, errs)) {
    for (const auto& e : errs) Log::Error("{}", e);
    if (errors) *errors = errs;
    return false;
  }
  Configure(std::move(config));
  return true;
}

void SdkQueue::Post(std::string sdk, std::string name, std::string unit, std::vector<std::string> args, int64_t delayUs,
                    std::function<void()> deliver, std::weak_ptr<const void> alive) {
  // Must be worked out before `alive` is moved into the item, which leaves the parameter empty.
  const bool tracked = Tracked(alive);
  // A negative delay counts as 0. With the clock at 1,000,000 us, a delay of 250,000 makes the
  // item due at 1,250,000.
  queue_.push_back(Item{seq_++, world_.Clock().realUs + std::max<int64_t>(0, delayUs), world_.Clock().frame,
                        std::move(sdk), std::move(name), std::move(unit), std::move(args), std::move(deliver),
                        std::move(alive), tracked});
}

void SdkQueue::TraceCall(std::string_view sdk, std::string_view name, std::string_view unit,
                         std::vector<std::string> args, std::string result) {
  SdkTraceRecord r{world_.Clock().realUs, world_.Clock().frame, std::string(sdk), "call",
                   std::string(name),     std::string(unit),    std::move(args),  std::move(result)};
  // Written out before the record is moved into the list, which would leave its strings empty.
  WriteTrace(r);
  trace_.push_back(std::move(r));
}

void SdkQueue::WriteTrace(const SdkTraceRecord& r) {
  if (!tracePath_.empty()) ServiceQueue::Of(world_).TraceLine(r.sdk, r.kind, r.name, r.unit, r.args, r.result);
}

void SdkQueue::Deliver(Item& item) {
  // A dropped notification leaves no trace line, so the trace shows just what was handed over.
  if (item.tracked && item.alive.expired()) return;
  SdkTraceRecord r{
      world_.Clock().realUs, world_.Clock().frame, item.sdk, "notify", item.name, item.unit, item.args, ""};
  // Recorded before the handler runs, so calls the handler makes appear after the notification
  // that led to them.
  WriteTrace(r);
  trace_.push_back(std::move(r));
  try {
    item.deliver();
  } catch (const std::exception& e) {
    Log::Error("Unhandled error in {} {}: {}", SdkName(item.sdk), item.name, e.what());
  } catch (...) {
    Log::Error("Unhandled error in {} {}: unknown error", SdkName(item.sdk), item.name);
  }
}

void SdkQueue::BeginFrame() {
  if (full_ && full_->displayed) {
    const double t = FullScreenSeconds();
    // Only notes that the reward is earned; the notices are queued at the close. Checked before
    // the close, so an ad closing in the very frame the reward falls due still pays it.
    if (!full_->rewardsQueued && full_->show.rewardNotices > 0 && t >= full_->show.rewardAfterSeconds)
      full_->rewardsQueued = true;
    const bool autoClose = config_.autoClose.value_or(headless_);
    if ((CloseButtonShown() && world_.Input().PressedThisFrame("Escape")) ||
        (autoClose && t >= config_.autoCloseSeconds))
      CloseFullScreen();
  }
  const uint64_t frame = world_.Clock().frame;
  Item item;
  while (!world_.Suspended() && TakeNextDue(queue_, frame, world_.Clock().realUs, item)) Deliver(item);
}

LoadResult SdkQueue::NextLoad(std::string_view sdk, std::string_view format, std::string_view unit) {
  const AdFormatConfig& f = Format(sdk, format, unit);
  std::string key = std::string(sdk) + "/" + std::string(format) + "/" + std::string(unit);
  auto it = std::find_if(cursors_.begin(), cursors_.end(), [&](const auto& c) { return c.first == key; });
  if (it == cursors_.end()) {
    // Growing the vector invalidates `it`, so it is taken again from the end.
    cursors_.emplace_back(key, 0);
    it = cursors_.end() - 1;
  }
  // Scripted results come first and use no random numbers. With two entries, the third load
  // repeats the second if repeatLast is set, else it draws: a fill rate of 0.25 fills when the
  // draw is below 0.25.
  if (it->second < f.script.size()) return f.script[it->second++];
  if (f.repeatLast && !f.script.empty()) return f.script.back();
  if (rng_.Float(0.0f, 1.0f) < static_cast<float>(f.fillRate)) return {};
  return {LoadResult::Kind::NoFill, sdk == "max" ? 204 : 3, "No fill"};
}

int64_t SdkQueue::LatencyUs(int64_t lo, int64_t hi) {
  // An empty or reversed range gives `lo` without a draw and keeps the span above zero. Both ends
  // can come up: 100 to 300 has a span of 201.
  if (hi <= lo) return lo;
  const uint64_t span = static_cast<uint64_t>(hi - lo) + 1;
  return lo + static_cast<int64_t>(rng_.Next() % span);
}

const AdFormatConfig& SdkQueue::Format(std::string_view sdk, std::string_view format, std::string_view unit) const {
  return (sdk == "max" ? config_.max : config_.admob).Format(format, unit);
}

void SdkQueue::MaybeThrow(std::string_view sdk, std::string_view format, std::string_view unit, std::string_view call,
                          const std::vector<std::string>& args) {
  const AdFormatConfig& f = Format(sdk, format, unit);
  auto it = f.throws.find(std::string(call));
  if (it == f.throws.end()) {
    TraceCall(sdk, call, unit, args);
    return;
  }
  // Traced before the throw, so the failed call is on record too.
  TraceCall(sdk, call, unit, args, "throw: " + it->second);
  throw std::runtime_error(it->second);
}

void SdkQueue::MaybeThrowNetwork(std::string_view sdk, std::string_view call) {
  const AdNetworkConfig& n = sdk == "max" ? config_.max : config_.admob;
  auto it = n.throws.find(std::string(call));
  if (it == n.throws.end()) {
    TraceCall(sdk, call, "", {});
    return;
  }
  TraceCall(sdk, call, "", {}, "throw: " + it->second);
  throw std::runtime_error(it->second);
}

void SdkQueue::ShowFullScreen(FullScreenShow show) {
  // The earlier ad is finished first, so its hidden notice is queued ahead of the new ad's
  // displayed one.
  if (full_) FinishFullScreen();
  full_ = std::make_unique<Full>();
  full_->show = std::move(show);
  const FullScreenShow& s = full_->show;
  Post(s.sdk, "Displayed", s.unit, {s.format}, 0, [this] {
    if (!full_ || full_->displayed) return;
    full_->displayed = true;
    full_->displayedUs = world_.Clock().realUs;
    // Copied out because the handler may close the ad, which destroys `full_` and the function
    // stored in it.
    auto displayed = full_->show.displayed;
    world_.Suspend("ad", true);
    if (displayed) displayed();
  });
}

double SdkQueue::FullScreenSeconds() const {
  if (!full_ || !full_->displayed) return 0.0;
  return static_cast<double>(world_.Clock().realUs - full_->displayedUs) * 1e-6;
}

bool SdkQueue::CloseButtonShown() const {
  return full_ && full_->displayed && FullScreenSeconds() >= config_.closeButtonAfterSeconds;
}

bool SdkQueue::CloseFullScreen() {
  if (!full_ || !full_->displayed) return false;
  FinishFullScreen();
  return true;
}

bool SdkQueue::ClickFullScreen() {
  if (!full_ || !full_->displayed) return false;
  const FullScreenShow& s = full_->show;
  TraceCall(s.sdk, "ClickAd", s.unit, {s.format});
  // The world is suspended while the ad shows, so this waits in the queue until the ad closes.
  if (s.clicked) Post(s.sdk, "Clicked", s.unit, {s.format}, 0, s.clicked, s.alive);
  if (!config_.clickUrl.empty()) Application::OpenUrl(config_.clickUrl);
  return true;
}

void SdkQueue::FinishFullScreen() {
  // Taken out of `full_` first, so no ad counts as open from here on. Callers must make sure there
  // is one. An ad not yet displayed has no suspension to lift but still queues its hidden notice.
  std::unique_ptr<Full> f = std::move(full_);
  if (f->displayed) world_.Suspend("ad", false);
  // Delivered this frame when closed inside one, else in the next.
  const uint64_t posted =
      world_.InFrame() && world_.Clock().frame > 0 ? world_.Clock().frame - 1 : world_.Clock().frame;
  // Goes round Post to backdate the posting frame: a close inside frame 120 stores 119, so the
  // drain later in that frame can take the notice. A missing handler queues nothing.
  auto push = [&](const char* name, std::function<void()> fn) {
    if (!fn) return;
    queue_.push_back(Item{seq_++,
                          world_.Clock().realUs,
                          posted,
                          f->show.sdk,
                          name,
                          f->show.unit,
                          {f->show.format},
                          std::move(fn),
                          f->show.alive,
                          Tracked(f->show.alive)});
  };
  // Rewards are queued before Hidden and so get lower sequence numbers.
  if (f->rewardsQueued)
    for (int i = 0; i < f->show.rewardNotices; ++i) push("ReceivedReward", f->show.reward);
  push("Hidden", f->show.hidden);
}

}  // namespace rr
