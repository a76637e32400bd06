/*
 * Loads, shows and retires a single-use AdMob ad against the scripted SdkQueue. LoadInto turns a
 * scripted result into a later call of `done`; ShowWith marks the ad used, then hands the queue a
 * set of callbacks that raise the ad's events as the show goes on. Those callbacks hold the ad
 * weakly, and its own notices carry alive_, which Destroy lets go.
 */
#include "platform/ads/FullScreenAd.hpp"

#include "platform/ads/SdkQueue.hpp"
#include "platform/services/Reachability.hpp"

namespace rr {

bool FullScreenAd::CanShowAd() const {
  // The answer depends only on use and destruction, and each query is traced along with it.
  const bool can = !used_ && !destroyed_;
  SdkQueue::Current().TraceCall("admob", "CanShowAd", adUnitId_, {format_}, can ? "true" : "false");
  return can;
}

void FullScreenAd::Destroy() {
  // A scripted throw leaves here before any state changes, so the ad is then not marked destroyed.
  SdkQueue::Current().MaybeThrow("admob", format_, adUnitId_, "Destroy", {format_});
  destroyed_ = true;
  alive_.reset();
}

ResponseInfo FullScreenAd::GetResponseInfo() const {
  return {SdkQueue::Current().Format("admob", format_, adUnitId_).network, adUnitId_ + "-response"};
}

void FullScreenAd::LoadInto(const std::string& format, const std::string& adUnitId,
                            std::function<std::shared_ptr<FullScreenAd>()> make,
                            std::function<void(std::shared_ptr<FullScreenAd>, std::optional<LoadAdError>)> done) {
  SdkQueue& q = SdkQueue::Current();
  q.MaybeThrow("admob", format, adUnitId, "Load", {format});
  const AdFormatConfig& f = q.Format("admob", format, adUnitId);
  const int64_t latency = q.LatencyUs(f.latencyMinUs, f.latencyMaxUs);
  // Offline, NextLoad is not called, so no scripted result is asked for.
  LoadResult r = Reachability::Get() == NetworkReachability::NotReachable
                     ? LoadResult{LoadResult::Kind::Error, 2, "Network error"}
                     : q.NextLoad("admob", format, adUnitId);
  switch (r.kind) {
    // `done` is never run for a hang: the caller gets no answer at all.
    case LoadResult::Kind::Hang: return;
    case LoadResult::Kind::Fill:
      // The ad is made when the notice runs, not when the load is requested.
      q.Post("admob", "AdLoaded", adUnitId, {format}, latency,
             [make = std::move(make), done = std::move(done)] { done(make(), std::nullopt); });
      return;
    case LoadResult::Kind::Null:
      q.Post("admob", "AdLoaded", adUnitId, {format, "null"}, latency,
             [done = std::move(done)] { done(nullptr, std::nullopt); });
      return;
    default:
      q.Post("admob", "AdLoadFailed", adUnitId, {format, std::to_string(r.code), r.text}, latency,
             [done = std::move(done), r] {
               done(nullptr, LoadAdError{r.code, r.text});
             });
  }
}

void FullScreenAd::ShowWith(const char* call, std::function<void(AdReward)> reward) {
  SdkQueue& q = SdkQueue::Current();
  q.MaybeThrow("admob", format_, adUnitId_, call, {format_});
  if (used_ || destroyed_) {
    q.Post(
        "admob", "AdFullScreenContentFailed", adUnitId_, {format_}, 0,
        [this] {
          OnAdFullScreenContentFailed.Raise(AdError{1, "The ad has already been shown"});
        },
        alive_);
    return;
  }
  // Set before the display check, so a show that fails to display uses the ad up too.
  used_ = true;
  const AdFormatConfig& f = q.Format("admob", format_, adUnitId_);
  if (f.displayFails) {
    q.Post(
        "admob", "AdFullScreenContentFailed", adUnitId_, {format_}, 0,
        [this] {
          OnAdFullScreenContentFailed.Raise(AdError{0, "Failed to display"});
        },
        alive_);
    return;
  }
  SdkQueue::FullScreenShow show;
  show.sdk = "admob";
  show.format = format_;
  show.unit = adUnitId_;
  show.network = f.network;
  show.rewardNotices = format_ == "rewarded" ? f.rewardNotices : 0;
  show.rewardAfterSeconds = f.rewardAfterSeconds;
  show.alive = alive_;
  const double revenue = f.revenue;
  std::weak_ptr<FullScreenAd> weak = weak_from_this();
  // The lock keeps the ad alive through both events, even if a handler drops the last outside
  // reference.
  show.displayed = [weak, revenue] {
    auto self = weak.lock();
    if (!self) return;
    self->OnAdFullScreenContentOpened.Raise();
    self->OnAdImpressionRecorded.Raise();
    if (revenue > 0)
      SdkQueue::Current().Post(
          "admob", "AdPaid", self->adUnitId_, {self->format_}, 0,
          [weak, revenue] {
            // The revenue is passed on in millionths: 0.5 becomes 500000.
            if (auto ad = weak.lock()) ad->OnAdPaid.Raise(AdValue{static_cast<long long>(revenue * 1e6), "USD"});
          },
          self->alive_);
  };
  // Left unset when there is no reward callback, as for interstitials.
  if (reward) show.reward = [reward] { reward(AdReward{}); };
  show.hidden = [weak] {
    if (auto self = weak.lock()) self->OnAdFullScreenContentClosed.Raise();
  };
  show.clicked = [weak] {
    if (auto self = weak.lock()) self->OnAdClicked.Raise();
  };
  q.ShowFullScreen(std::move(show));
}

}  // namespace rr
