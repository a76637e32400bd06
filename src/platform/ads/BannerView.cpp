/*
 * Plays the part of AdMob banner views without a real SDK. Calls first go through the SdkQueue,
 * which may throw a configured error; a load then picks its result at once but reports it later
 * through a posted notice. Live views are kept in one shared list.
 */
#include "platform/ads/BannerView.hpp"

#include "platform/ads/SdkQueue.hpp"
#include "platform/services/Reachability.hpp"

#include <algorithm>

namespace rr {

namespace {
// Holds plain pointers without owning them; the constructor adds each view and the destructor
// removes it.
std::vector<BannerView*>& LiveViews() {
  static std::vector<BannerView*> views;
  return views;
}
}  // namespace

const std::vector<BannerView*>& BannerView::Live() { return LiveViews(); }

BannerView::BannerView(std::string adUnitId, AdSize size, AdPosition position)
    : adUnitId_(std::move(adUnitId)), size_(size), position_(position) {
  // Must run before the view is listed: if it throws, the destructor does not run, and a listed
  // pointer would be left dangling.
  SdkQueue::Current().MaybeThrow(
      "admob", Format(), adUnitId_, "BannerView",
      {std::to_string(size_.width) + "x" + std::to_string(size_.height), AdMobSdk::PositionName(position_)});
  LiveViews().push_back(this);
}

BannerView::~BannerView() { std::erase(LiveViews(), this); }

void BannerView::Call(const char* name, std::vector<std::string> args) {
  SdkQueue::Current().MaybeThrow("admob", Format(), adUnitId_, name, args);
}

void BannerView::LoadAd(const AdRequest&) {
  Call("LoadAd");
  if (destroyed_) return;
  SdkQueue& q = SdkQueue::Current();
  const AdFormatConfig& f = q.Format("admob", Format(), adUnitId_);
  const int64_t latency = q.LatencyUs(f.latencyMinUs, f.latencyMaxUs);
  // Being offline takes priority, and the configured load results are not consulted.
  LoadResult r = Reachability::Get() == NetworkReachability::NotReachable
                     ? LoadResult{LoadResult::Kind::Error, 2, "Network error"}
                     : q.NextLoad("admob", Format(), adUnitId_);
  if (r.kind == LoadResult::Kind::Hang) return;
  // Notices hold the view weakly, so a pending load does not keep it in memory. This needs a view
  // owned by a shared_ptr; otherwise the weak pointer is empty and no handler runs.
  std::weak_ptr<BannerView> weak = weak_from_this();
  if (r.kind == LoadResult::Kind::Fill || r.kind == LoadResult::Kind::Null) {
    const double revenue = f.revenue;
    q.Post(
        "admob", "BannerAdLoaded", adUnitId_, {Format()}, latency,
        [weak, revenue] {
          auto self = weak.lock();
          if (!self) return;
          self->loaded_ = true;
          self->OnBannerAdLoaded.Raise();
          // Posted from inside the load notice so payment follows the loaded event. The amount is
          // in millionths: 0.25 becomes 250000.
          if (revenue > 0)
            SdkQueue::Current().Post(
                "admob", "AdPaid", self->adUnitId_, {self->Format()}, 0,
                [weak, revenue] {
                  if (auto v = weak.lock()) v->OnAdPaid.Raise(AdValue{static_cast<long long>(revenue * 1e6), "USD"});
                },
                self->alive_);
        },
        alive_);
  } else {
    q.Post(
        "admob", "BannerAdLoadFailed", adUnitId_, {Format(), std::to_string(r.code), r.text}, latency,
        [weak, r] {
          auto self = weak.lock();
          if (!self) return;
          self->loaded_ = false;
          self->OnBannerAdLoadFailed.Raise(LoadAdError{r.code, r.text});
        },
        alive_);
  }
}

void BannerView::Show() {
  Call("Show");
  visible_ = true;
}

void BannerView::Hide() {
  Call("Hide");
  visible_ = false;
}

void BannerView::SetPosition(AdPosition position) {
  Call("SetPosition", {AdMobSdk::PositionName(position)});
  position_ = position;
}

void BannerView::Destroy() {
  // Comes before the state changes, so a configured throw leaves the view undestroyed.
  Call("Destroy");
  destroyed_ = true;
  alive_.reset();
}

ResponseInfo BannerView::GetResponseInfo() const {
  return {SdkQueue::Current().Format("admob", Format(), adUnitId_).network, adUnitId_ + "-response"};
}

}  // namespace rr
