/*
 * Plays the part of the MAX SDK on top of the SdkQueue. Calls that act on a unit first let the
 * queue throw, then change the unit's state or queue a notice; a load's notice later updates that
 * state and raises one of the static events. Banners and MRECs start loading when created, while
 * full-screen ads go through load, ready and show. The state lives in the current queue, and each
 * unit holds an `alive` token that ties its queued load answers to it.
 */
#include "platform/ads/MaxSdk.hpp"

#include "platform/ads/SdkQueue.hpp"
#include "platform/services/Reachability.hpp"

#include <map>
#include <memory>

namespace rr {

namespace {

constexpr const char* kSdk = "max";

// One banner or MREC. `visible` follows the show and hide calls and `loaded` the latest load
// answer; they are independent, so a view may be shown before its ad has arrived.
struct ViewState {
  std::string format;
  MaxSdk::BannerPosition position = MaxSdk::BannerPosition::TopCenter;
  std::string placement;
  bool loaded = false, visible = false;
  std::shared_ptr<int> alive = std::make_shared<int>(0);
};

// One full-screen unit: idle, loading or ready. `loading` and `ready` are not both true, since a
// load starts only when both are false and its answer clears `loading`.
struct AdState {
  bool loading = false, ready = false;
  std::shared_ptr<int> alive = std::make_shared<int>(0);
};

struct MaxState {
  bool initialized = false;
  std::map<std::string, ViewState> banners, mrecs;
  std::map<std::string, AdState> interstitials, rewarded, appOpens;
};

// Creates the state on first use and keeps it in the current queue, so another queue has its own.
// The cast back relies on maxState holding nothing but a MaxState.
MaxState& State() {
  SdkQueue& q = SdkQueue::Current();
  if (!q.maxState) q.maxState = std::make_shared<MaxState>();
  return *static_cast<MaxState*>(q.maxState.get());
}

const char* ViewFormat(bool mrec) { return mrec ? "mrec" : "banner"; }

MaxSdk::AdInfo InfoFor(const std::string& unit, const std::string& format, const std::string& placement = {}) {
  const AdFormatConfig& f = SdkQueue::Current().Format(kSdk, format, unit);
  return {unit, format, f.network, placement, f.revenue};
}

// A load's answer, queued after the format's latency. Offline, every load fails.
void QueueLoad(const std::string& unit, const std::string& format, const std::shared_ptr<int>& alive,
               std::function<void()> onFill, std::function<void(MaxSdk::ErrorInfo)> onFail) {
  SdkQueue& q = SdkQueue::Current();
  const AdFormatConfig& f = q.Format(kSdk, format, unit);
  const int64_t latency = q.LatencyUs(f.latencyMinUs, f.latencyMaxUs);
  LoadResult r = Reachability::Get() == NetworkReachability::NotReachable
                     ? LoadResult{LoadResult::Kind::Error, -1009, "No network connection"}
                     : q.NextLoad(kSdk, format, unit);
  switch (r.kind) {
    // Neither callback runs, so a full-screen unit stays `loading` and later loads of it return
    // early.
    case LoadResult::Kind::Hang: return;
    case LoadResult::Kind::Fill:
    // A Null result counts as a fill here, whereas FullScreenAd::LoadInto passes on a null ad.
    case LoadResult::Kind::Null: q.Post(kSdk, "AdLoaded", unit, {format}, latency, std::move(onFill), alive); return;
    default:
      q.Post(
          kSdk, "AdLoadFailed", unit, {format, std::to_string(r.code), r.text}, latency,
          [onFail = std::move(onFail), r] {
            onFail({r.code, r.text});
          },
          alive);
  }
}

void StartViewLoad(bool mrec, const std::string& unit) {
  auto& views = mrec ? State().mrecs : State().banners;
  auto it = views.find(unit);
  if (it == views.end()) return;
  const std::string format = ViewFormat(mrec);
  MaxSdk::AdViewEvents& ev = mrec ? MaxSdk::MRec : MaxSdk::Banner;
  // Both callbacks look the view up again by unit id instead of keeping a pointer, because it may
  // have been erased by then. `ev` can be held by reference since the event sets are static.
  QueueLoad(
      unit, format, it->second.alive,
      [mrec, unit, format, &ev] {
        auto& vs = mrec ? State().mrecs : State().banners;
        auto v = vs.find(unit);
        if (v == vs.end()) return;
        v->second.loaded = true;
        // The placement is read when the ad arrives, so one set between creation and the answer is
        // still reported.
        MaxSdk::AdInfo info = InfoFor(unit, format, v->second.placement);
        ev.OnAdLoadedEvent.Raise(unit, info);
        if (info.revenue > 0)
          SdkQueue::Current().Post(
              kSdk, "AdRevenuePaid", unit, {format}, 0,
              [unit, info, &ev] { ev.OnAdRevenuePaidEvent.Raise(unit, info); }, v->second.alive);
      },
      [mrec, unit, &ev](MaxSdk::ErrorInfo e) {
        auto& vs = mrec ? State().mrecs : State().banners;
        // A failed load clears `loaded`, which makes SdkOverlay hide the view whatever `visible`
        // says.
        if (auto v = vs.find(unit); v != vs.end()) v->second.loaded = false;
        ev.OnAdLoadFailedEvent.Raise(unit, e);
      });
}

void CreateView(bool mrec, const std::string& unit, MaxSdk::BannerPosition position) {
  const char* call = mrec ? "CreateMRec" : "CreateBanner";
  SdkQueue::Current().MaybeThrow(kSdk, ViewFormat(mrec), unit, call, {MaxSdk::PositionName(position)});
  auto& views = mrec ? State().mrecs : State().banners;
  ViewState v;  // a new view replaces the old one: the old one's notices are dropped
  v.format = ViewFormat(mrec);
  v.position = position;
  // Only visibility carries over: a shown banner that is created again is still shown, but it
  // waits for a new load and has no placement.
  if (auto old = views.find(unit); old != views.end()) v.visible = old->second.visible;
  views[unit] = v;
  // The view must be in the map by now, as StartViewLoad does nothing for an unknown unit.
  StartViewLoad(mrec, unit);
}

// Runs `apply` on the view of `unit`. A unit without a view is ignored and the call is not
// remembered, so showing must follow creating; `args` go only to MaybeThrow.
void ViewCall(bool mrec, const char* call, const std::string& unit, const std::vector<std::string>& args,
              const std::function<void(ViewState&)>& apply) {
  SdkQueue::Current().MaybeThrow(kSdk, ViewFormat(mrec), unit, call, args);
  auto& views = mrec ? State().mrecs : State().banners;
  if (auto v = views.find(unit); v != views.end()) apply(v->second);
}

// Any name but the first two selects the app-open ads; the callers here pass "appOpen". EventsOf
// must tell the names apart in the same way.
std::map<std::string, AdState>& Ads(const std::string& format) {
  MaxState& s = State();
  return format == "interstitial" ? s.interstitials : format == "rewarded" ? s.rewarded : s.appOpens;
}

MaxSdk::FullScreenEvents& EventsOf(const std::string& format) {
  return format == "interstitial" ? MaxSdk::Interstitial : format == "rewarded" ? MaxSdk::Rewarded : MaxSdk::AppOpen;
}

void LoadFull(const std::string& format, const char* call, const std::string& unit) {
  SdkQueue::Current().MaybeThrow(kSdk, format, unit, call, {});
  AdState& a = Ads(format)[unit];
  if (a.ready || a.loading) return;  // the SDK keeps one ad per unit
  a.loading = true;
  MaxSdk::FullScreenEvents& ev = EventsOf(format);
  QueueLoad(
      unit, format, a.alive,
      [format, unit, &ev] {
        // The state is updated before the event, so a handler can ask for readiness or show the ad
        // at once.
        AdState& s = Ads(format)[unit];
        s.loading = false;
        s.ready = true;
        ev.OnAdLoadedEvent.Raise(unit, InfoFor(unit, format));
      },
      [format, unit, &ev](MaxSdk::ErrorInfo e) {
        AdState& s = Ads(format)[unit];
        // `loading` must be cleared before the event, or a handler that loads again would be
        // turned away by the early return in LoadFull.
        s.loading = false;
        s.ready = false;
        ev.OnAdLoadFailedEvent.Raise(unit, e);
      });
}

// Looks the unit up without adding an entry, so asking about an unknown one gives false and leaves
// the unit map as it was.
bool ReadyFull(const std::string& format, const char* call, const std::string& unit) {
  auto& ads = Ads(format);
  auto it = ads.find(unit);
  const bool ready = it != ads.end() && it->second.ready;
  SdkQueue::Current().TraceCall(kSdk, call, unit, {}, ready ? "true" : "false");
  return ready;
}

// Starts a show, or queues a display failure when the unit has no ready ad. A scripted throw comes
// before `ready` is cleared, so the ad stays ready after it.
void ShowFull(const std::string& format, const char* call, const std::string& unit, const std::string& placement) {
  SdkQueue& q = SdkQueue::Current();
  q.MaybeThrow(kSdk, format, unit, call, {placement});
  AdState& a = Ads(format)[unit];
  MaxSdk::FullScreenEvents& ev = EventsOf(format);
  MaxSdk::AdInfo info = InfoFor(unit, format, placement);
  if (!a.ready) {
    q.Post(kSdk, "AdDisplayFailed", unit, {format, "-24", "Ad not ready"}, 0, [unit, info, &ev] {
      ev.OnAdDisplayFailedEvent.Raise(unit, {-24, "Ad not ready"}, info);
    });
    return;
  }
  // Shown ads are used up at once; the next load makes a new one.
  a.ready = false;
  auto alive = a.alive;
  a.alive = std::make_shared<int>(0);
  const AdFormatConfig& f = q.Format(kSdk, format, unit);
  if (f.displayFails) {
    q.Post(
        kSdk, "AdDisplayFailed", unit, {format, "-23", "Failed to display"}, 0,
        [unit, info, &ev] {
          ev.OnAdDisplayFailedEvent.Raise(unit, {-23, "Failed to display"}, info);
        },
        alive);
    return;
  }
  SdkQueue::FullScreenShow show;
  show.sdk = kSdk;
  show.format = format;
  show.unit = unit;
  show.network = f.network;
  // For formats other than rewarded the count is 0, although the `reward` callback below is set
  // for each format.
  show.rewardNotices = format == "rewarded" ? f.rewardNotices : 0;
  show.rewardAfterSeconds = f.rewardAfterSeconds;
  // A MAX ad on screen cannot be destroyed: its notices always come.
  show.displayed = [unit, info, &ev] {
    ev.OnAdDisplayedEvent.Raise(unit, info);
    // Not tied to the shown ad's life: it would be gone by the time the game resumes.
    if (info.revenue > 0)
      SdkQueue::Current().Post(kSdk, "AdRevenuePaid", unit, {info.adFormat}, 0,
                               [unit, info, &ev] { ev.OnAdRevenuePaidEvent.Raise(unit, info); });
  };
  show.reward = [unit, info, &ev] { ev.OnAdReceivedRewardEvent.Raise(unit, MaxSdk::Reward{}, info); };
  show.hidden = [unit, info, &ev] { ev.OnAdHiddenEvent.Raise(unit, info); };
  show.clicked = [unit, info, &ev] { ev.OnAdClickedEvent.Raise(unit, info); };
  q.ShowFullScreen(std::move(show));
}

}  // namespace

void MaxSdk::InitializeSdk() {
  SdkQueue& q = SdkQueue::Current();
  q.MaybeThrowNetwork(kSdk, "InitializeSdk");
  const AdNetworkConfig& n = q.Config().max;
  q.Post(kSdk, "SdkInitialized", "", {}, q.LatencyUs(n.initLatencyMinUs, n.initLatencyMaxUs), [] {
    // Set before the event, so IsInitialized is already true in its handlers.
    State().initialized = true;
    OnSdkInitializedEvent.Raise(SdkConfiguration{});
  });
}

bool MaxSdk::IsInitialized() { return State().initialized; }

void MaxSdk::CreateBanner(const std::string& adUnitId, BannerPosition position) {
  CreateView(false, adUnitId, position);
}
void MaxSdk::SetBannerPlacement(const std::string& adUnitId, const std::string& placement) {
  ViewCall(false, "SetBannerPlacement", adUnitId, {placement}, [&](ViewState& v) { v.placement = placement; });
}
void MaxSdk::ShowBanner(const std::string& adUnitId) {
  ViewCall(false, "ShowBanner", adUnitId, {}, [](ViewState& v) { v.visible = true; });
}
void MaxSdk::HideBanner(const std::string& adUnitId) {
  ViewCall(false, "HideBanner", adUnitId, {}, [](ViewState& v) { v.visible = false; });
}
void MaxSdk::DestroyBanner(const std::string& adUnitId) {
  SdkQueue::Current().MaybeThrow(kSdk, "banner", adUnitId, "DestroyBanner", {});
  // Erasing the view lets its token go, so load answers still queued for it are dropped; an
  // unknown unit erases nothing.
  State().banners.erase(adUnitId);
}

void MaxSdk::CreateMRec(const std::string& adUnitId, AdViewPosition position) { CreateView(true, adUnitId, position); }
void MaxSdk::SetMRecPlacement(const std::string& adUnitId, const std::string& placement) {
  ViewCall(true, "SetMRecPlacement", adUnitId, {placement}, [&](ViewState& v) { v.placement = placement; });
}
void MaxSdk::ShowMRec(const std::string& adUnitId) {
  ViewCall(true, "ShowMRec", adUnitId, {}, [](ViewState& v) { v.visible = true; });
}
void MaxSdk::HideMRec(const std::string& adUnitId) {
  ViewCall(true, "HideMRec", adUnitId, {}, [](ViewState& v) { v.visible = false; });
}

void MaxSdk::LoadInterstitial(const std::string& adUnitId) { LoadFull("interstitial", "LoadInterstitial", adUnitId); }
bool MaxSdk::IsInterstitialReady(const std::string& adUnitId) {
  return ReadyFull("interstitial", "IsInterstitialReady", adUnitId);
}
void MaxSdk::ShowInterstitial(const std::string& adUnitId, const std::string& placement) {
  ShowFull("interstitial", "ShowInterstitial", adUnitId, placement);
}

void MaxSdk::LoadRewardedAd(const std::string& adUnitId) { LoadFull("rewarded", "LoadRewardedAd", adUnitId); }
bool MaxSdk::IsRewardedAdReady(const std::string& adUnitId) {
  return ReadyFull("rewarded", "IsRewardedAdReady", adUnitId);
}
void MaxSdk::ShowRewardedAd(const std::string& adUnitId, const std::string& placement) {
  ShowFull("rewarded", "ShowRewardedAd", adUnitId, placement);
}

void MaxSdk::LoadAppOpenAd(const std::string& adUnitId) { LoadFull("appOpen", "LoadAppOpenAd", adUnitId); }
bool MaxSdk::IsAppOpenAdReady(const std::string& adUnitId) {
  return ReadyFull("appOpen", "IsAppOpenAdReady", adUnitId);
}
void MaxSdk::ShowAppOpenAd(const std::string& adUnitId) { ShowFull("appOpen", "ShowAppOpenAd", adUnitId, {}); }

std::vector<MaxSdk::AdView> MaxSdk::AdViews() {
  std::vector<AdView> out;
  MaxState& s = State();
  // Banners come before MRECs, and each group is in order of unit id, as the maps are sorted.
  for (bool mrec : {false, true})
    for (const auto& [id, v] : mrec ? s.mrecs : s.banners)
      out.push_back(
          {id, v.format, SdkQueue::Current().Format(kSdk, v.format, id).network, v.position, v.loaded, v.visible});
  return out;
}

namespace {
// Indexed by the value of BannerPosition, so the order must match the enum: 4 is CenterLeft in
// both. A new position also needs the limit of 9 raised in the loops below.
constexpr const char* kPositions[] = {"TopLeft",     "TopCenter",  "TopRight",     "Centered",   "CenterLeft",
                                      "CenterRight", "BottomLeft", "BottomCenter", "BottomRight"};
}

const char* MaxSdk::PositionName(BannerPosition p) { return kPositions[static_cast<int>(p)]; }

void ReflectEnum(EnumBuilder<MaxSdk::BannerPosition>& e) {
  for (int i = 0; i < 9; ++i) e.Value(kPositions[i], static_cast<MaxSdk::BannerPosition>(i));
}

// Matches the whole name, case included: "BottomCenter" is found at index 7. `out` is untouched
// when the result is false.
bool MaxSdk::ParsePosition(std::string_view name, BannerPosition& out) {
  for (int i = 0; i < 9; ++i)
    if (name == kPositions[i]) {
      out = static_cast<BannerPosition>(i);
      return true;
    }
  return false;
}

}  // namespace rr
