/*
 * Chooses between two ad networks, MAX first and AdMob as the fallback, for banners, MRECs,
 * interstitials, app-open and rewarded ads. Start-up subscribes to the networks' events and loads
 * ads step by step; load events set the flags that the show methods read, and close events end the
 * show in flight and order the next load. isAdShowing_ lasts until the next resume, so that coming
 * back from an ad does not open another, while fullScreenInFlight_ lasts until the ad closes or
 * fails. A rewarded show stores its callbacks first, and the reward notice pays them once.
 */
#include "ads/AdsManager.hpp"

#include "core/SavedProgress.hpp"
#include "platform/ads/AppOpenAd.hpp"
#include "platform/ads/BannerView.hpp"
#include "platform/ads/InterstitialAd.hpp"
#include "platform/ads/RewardedAd.hpp"
#include "platform/engine/core/Log.hpp"
#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/core/World.hpp"
#include "platform/engine/time/WallClock.hpp"
#include "platform/services/Firebase.hpp"
#include "platform/services/Reachability.hpp"
#include "platform/services/SolarEngine.hpp"

#include <algorithm>
#include <cmath>

namespace {

// The AdMob SDK's published test ad unit ids.
constexpr const char* kTestBannerId = "ca-app-pub-3940256099942544/6300978111";
constexpr const char* kTestInterstitialId = "ca-app-pub-3940256099942544/1033173712";
constexpr const char* kTestRewardedId = "ca-app-pub-3940256099942544/5224354917";
constexpr const char* kTestAppOpenId = "ca-app-pub-3940256099942544/9257395921";

// Placement names the MAX calls carry.
constexpr const char* kBannerPlacement = "Banner";
constexpr const char* kMrecPlacement = "MRec";
constexpr const char* kInterstitialPlacement = "Interstitial";
constexpr const char* kRewardedPlacement = "Rewarded";

// 14400 s, added to the wall clock when an AdMob app-open ad arrives; IsAdmobAdAvailable compares
// against the sum.
constexpr int64_t kAppOpenLifetimeSeconds = 4 * 3600;

// True for anything that is neither carrier data nor a local network. The AdMob banner, MREC and
// interstitial loads ask it before they create or destroy anything, so an ad already held survives
// a load attempted without a network.
bool Offline() {
  const auto r = rr::Reachability::Get();
  return r != rr::NetworkReachability::ReachableViaCarrierDataNetwork &&
         r != rr::NetworkReachability::ReachableViaLocalAreaNetwork;
}

// Runs an SDK call; an error it throws is logged as `label` followed by its text. False then.
template <class F>
bool Guard(const char* label, F&& call) {
  // True means just that the call returned, not that an ad appeared: a display that fails later is
  // reported through the networks' failure events. Callers use false to take back the flags they
  // raised before the call. Exceptions not derived from std::exception pass through.
  try {
    call();
    return true;
  } catch (const std::exception& e) {
    rr::Log::Error("{}{}", label, e.what());
    return false;
  }
}

}  // namespace

using rr::MaxSdk;

AdsManager::AdsManager() = default;

// Read from the saved progress on each call, so a change counts from the next request on. A
// missing key reads as 0, which means ads are not removed, and so does any value other than 1.
bool AdsManager::Removed() const { return SavedProgress::GetInt("RemoveAds", 0) == 1; }

// Counts the entries of requests_ that equal the label exactly, such as "banner" or "hide banner";
// a label that was never noted gives 0.
int AdsManager::Requested(const std::string& what) const {
  return static_cast<int>(std::count(requests_.begin(), requests_.end(), what));
}

// ---------------------------------------------------------------------------------------------
// Creation, start, frames, resume

void AdsManager::OnCreate() {
  // One manager for the whole run: a second one removes itself (and never starts).
  if (Instance && Instance != this) {
    // The return leaves Instance and the ids untouched. When this copy is destroyed, OnDestroy
    // finds the other manager in Instance and does not clear it.
    rr::World::Current().Destroy(&Owner());
    return;
  }
  Instance = this;
  Owner().KeepAcrossScenes();
  ApplyTestAdIdsIfNeeded();
}

// The returned task is not kept: the flow carries on across its waits by itself and checks that
// the manager still exists after them.
void AdsManager::OnStart() { InitializeAdsFlow(); }

void AdsManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void AdsManager::Update() {
  // The last step can end below zero (0.01 left and a 0.02 frame give -0.01), so the show methods
  // test for > 0 and not for equality.
  if (interstitialCooldownTimer > 0) interstitialCooldownTimer -= rr::Clock::Delta();
}

// Acts on the resume alone. A full-screen ad can itself send the game to the background;
// isAdShowing_ tells that return from a real one, and is used up by it. It is cleared before the
// app-open request because a successful show raises it again, and clearing it afterwards would
// make the next resume look like a real return.
void AdsManager::OnSuspend(bool paused) {
  if (paused) return;
  const bool wasShowing = isAdShowing_;
  isAdShowing_ = false;
  if (!wasShowing) ShowAppOpenWithFallback();
}

// Overwrites the scene's AdMob ids in place, so it has to run before the first load reads them:
// OnCreate calls it and OnStart begins the loads. Both banners and the MREC share one test id, and
// the MAX ids stay as they are.
void AdsManager::ApplyTestAdIdsIfNeeded() {
  if (!testAds) return;
  adMobIds.AdmobBannerLeftId = kTestBannerId;
  adMobIds.AdmobBannerRightId = kTestBannerId;
  adMobIds.AdmobMrecId = kTestBannerId;
  adMobIds.AdmobRewardedId = kTestRewardedId;
  adMobIds.AdmobAppOpenId = kTestAppOpenId;
  adMobIds.AdmobInterstitialId = kTestInterstitialId;
}

// ---------------------------------------------------------------------------------------------
// Start-up: MAX now, AdMob 2 s later, every set-up step 300 ms after the one before.

rr::Task AdsManager::InitializeAdsFlow() {
  // The manager can be destroyed during a wait, after which touching `this` would be invalid. The
  // Ref tests false then, so it is checked after the waits here and in the two sequences below.
  rr::Ref<AdsManager> self = this;
  // Read once, before any wait, so that the MAX and the AdMob sequence work from the same answer.
  const bool adsRemoved = Removed();
  // Subscribed before InitializeSdk, so the event cannot be missed even if it is raised during
  // that call.
  MaxSdk::OnSdkInitializedEvent.AddBound(this, [self, adsRemoved](MaxSdk::SdkConfiguration) {
    if (self) self->OnMaxInitialized(adsRemoved);
  });
  MaxSdk::InitializeSdk();
  co_await rr::Delay(2000);
  if (!self) co_return;
  self->InitializeAdMob(adsRemoved);
}

// Sets up MAX one kind at a time: with ads on, the banner starts after 300 ms, the MREC after 600,
// the interstitial after 900, the app-open ad after 1200 and the rewarded ad after 1500. With ads
// removed, the rewarded ad is the one kind set up, after 300 ms, since ShowRewardedWithFallback
// does not ask Removed().
rr::Task AdsManager::OnMaxInitialized(bool adsRemoved) {
  rr::Ref<AdsManager> self = this;
  if (adsRemoved) {
    co_await rr::Delay(300);
    if (self) self->InitMaxRewarded();
    co_return;
  }
  co_await rr::Delay(300);
  if (!self) co_return;
  // The handlers go on before the banner is created, so its first load result is heard; the MREC
  // step keeps the same order.
  self->InitMaxBanner();
  self->CreateMaxBanner();
  co_await rr::Delay(300);
  if (!self) co_return;
  self->InitMaxMrec();
  self->CreateMaxMrec();
  co_await rr::Delay(300);
  if (!self) co_return;
  self->InitMaxInterstitial();
  co_await rr::Delay(300);
  if (!self) co_return;
  // Loading before subscribing loses nothing here, because InitMaxAppOpen attaches no load
  // handlers; readiness is asked of the SDK when an ad is to be shown.
  self->LoadMaxAppOpen();
  self->InitMaxAppOpen();
  co_await rr::Delay(300);
  if (!self) co_return;
  self->InitMaxRewarded();
}

namespace {
// A free coroutine with by-value parameters: they are copied into its frame and live through the
// waits, while captures of a coroutine lambda would die with the lambda. With ads on, the loads
// start at 300 ms (left banner), 600 (right), 900 (MREC), 1200 (interstitial), 1500 (app-open) and
// 1800 (rewarded); with ads removed, the rewarded one starts at 300 ms.
rr::Task AdMobSequence(rr::Ref<AdsManager> self, bool adsRemoved) {
  if (!self) co_return;
  // Set before the first wait. ShowAdMobBannerLeft, ShowAdMobBannerRight and ShowAdMobMrec do
  // nothing until it is true.
  self->isAdMobInitialized = true;
  if (!adsRemoved) {
    co_await rr::Delay(300);
    if (!self) co_return;
    self->LoadAdMobBannerLeft();
    co_await rr::Delay(300);
    if (!self) co_return;
    self->LoadAdMobBannerRight();
    co_await rr::Delay(300);
    if (!self) co_return;
    self->LoadAdMobMrec();
    co_await rr::Delay(300);
    if (!self) co_return;
    self->LoadAdMobInterstitial();
    co_await rr::Delay(300);
    if (!self) co_return;
    self->LoadAdMobAppOpen();
  }
  co_await rr::Delay(300);
  if (!self) co_return;
  self->LoadAdMobRewarded();
}
}  // namespace

void AdsManager::InitializeAdMob(bool adsRemoved) {
  rr::Ref<AdsManager> self = this;
  // The SDK answers at a time of its own, so the callback holds the Ref and AdMobSequence checks
  // it before anything else.
  rr::AdMobSdk::Initialize([self, adsRemoved](rr::InitializationStatus) { AdMobSequence(self, adsRemoved); });
}

// ---------------------------------------------------------------------------------------------
// The facade

void AdsManager::ShowBannerWithFallback() {
  // The request is noted before any check can refuse it, so refused requests are noted too; the
  // other facade methods do the same. Ad callbacks that call ShowBanner directly leave no note.
  Note("banner");
  ShowBanner();
}

// Shows one network's banners and hides the other's, so the two never overlap through this path.
// MAX has one banner and wins when it is loaded; AdMob has a left and a right one, and a single
// loaded side is enough to take its branch.
void AdsManager::ShowBanner() {
  if (disableAds || Removed()) return;
  if (MaxBannerAdLoaded) {
    Guard("MAX Banner Show Error: ", [&] { MaxSdk::ShowBanner(MaxAndroidIds.MaxBannerId); });
    if (AdMobBannerLeftView) AdMobBannerLeftView->Hide();
    if (AdMobBannerRightView) AdMobBannerRightView->Hide();
    IsAnyBannerShowing = true;
  } else if (AdMobBannerAdLoaded) {
    ShowAdMobBannerLeft();
    ShowAdMobBannerRight();
    // maxBannerCreated_ keeps the SDK from being asked to hide a banner that was never created.
    if (maxBannerCreated_) MaxSdk::HideBanner(MaxAndroidIds.MaxBannerId);
    IsAnyBannerShowing = true;
  } else if (!IsAnyBannerShowing) {
    // Nothing is loaded yet, so banners are requested instead of shown. A MAX banner then shows
    // itself in its load handler, while AdMob banners load hidden and wait for another ShowBanner.
    CreateMaxBanner();
    LoadAdMobBannerLeft();
    LoadAdMobBannerRight();
  }
}

void AdsManager::HideBannerWithFallback() {
  Note("hide banner");
  HideBanner();
}

// Hides both networks' banners without asking which one is visible. Loaded ads and their flags are
// kept, so a later ShowBanner can bring them back without a new load.
void AdsManager::HideBanner() {
  if (AdMobBannerLeftView) AdMobBannerLeftView->Hide();
  if (AdMobBannerRightView) AdMobBannerRightView->Hide();
  if (maxBannerCreated_) Guard("MAX Banner Hide Error: ", [&] { MaxSdk::HideBanner(MaxAndroidIds.MaxBannerId); });
}

void AdsManager::ShowMrecWithFallback() {
  Note("mrec");
  ShowMrec();
}

// Follows the same order as ShowBanner, MAX and then AdMob, but requests nothing when neither MREC
// is loaded.
void AdsManager::ShowMrec() {
  if (disableAds || Removed()) return;
  if (MaxMrecLoaded) {
    Guard("MAX MRecBanner Show Error: ", [&] { MaxSdk::ShowMRec(MaxAndroidIds.MaxMrecId); });
    if (AdMobMrecView) AdMobMrecView->Hide();
  } else if (AdmobMrecLoaded) {
    ShowAdMobMrec();
    if (maxMrecCreated_) Guard("MAX MRecBanner Hide Error: ", [&] { MaxSdk::HideMRec(MaxAndroidIds.MaxMrecId); });
  }
}

void AdsManager::HideMrecWithFallback() {
  Note("hide mrec");
  HideMrec();
}

void AdsManager::HideMrec() {
  if (AdMobMrecView) AdMobMrecView->Hide();
  if (maxMrecCreated_) Guard("MAX MRecBanner Hide Error: ", [&] { MaxSdk::HideMRec(MaxAndroidIds.MaxMrecId); });
}

// MAX readiness comes from the flag its events maintain, AdMob readiness from the ad object
// itself, which may not exist yet.
bool AdsManager::IsInterstitialAvailable() {
  return isInterstitialReady || (AdMobInterstitialAd && AdMobInterstitialAd->CanShowAd());
}

// Keeps one full-screen request from disturbing another: a second rewarded show would replace the
// stored callbacks and re-arm rewardGiven while the first ad is still up. The networks' close and
// failure handlers lower the flag.
bool AdsManager::RefuseWhileShowing() {
  if (!fullScreenInFlight_) return false;
  rr::Log::Info("Ad request ignored: a full-screen ad is showing");
  return true;
}

// Shows no ad itself: with an interstitial available it activates loadingCanvas and returns. The
// cooldown is not started here but in ShowInterstitialNow.
void AdsManager::ShowInterstitialWithFallback_WithLoading() {
  Note("interstitial");
  if (disableAds || interstitialCooldownTimer > 0 || Removed()) return;
  if (RefuseWhileShowing()) return;
  // Without this test the loading canvas would come up with no ad to follow it.
  if (!IsInterstitialAvailable()) return;
  if (loadingCanvas) loadingCanvas->SetActive(true);
}

void AdsManager::ShowInterstitialWithFallback_WithoutLoading() {
  Note("interstitial now");
  ShowInterstitialNow();
}

// Shows the MAX interstitial if one is ready, otherwise the AdMob one, and starts the cooldown in
// both cases. While interstitialCooldownTimer is above zero, further calls return without a trace
// in the ad state.
void AdsManager::ShowInterstitialNow() {
  if (disableAds || interstitialCooldownTimer > 0 || Removed()) return;
  if (RefuseWhileShowing()) return;
  if (isInterstitialReady) {
    interstitialCooldownTimer = InterstitialCooldown;
    isAdShowing_ = true;
    // Marks a plain interstitial, so the hidden handler pays no reward for it.
    // ShowOnlyMaxInterstitialWithRewarded sets the same flag to true.
    InterstitalAdRecievedReward = false;
    fullScreenInFlight_ = true;
    if (!Guard("MAX Show Interstitial Error: ",
               [&] { MaxSdk::ShowInterstitial(MaxAndroidIds.MaxInterstitialId, kInterstitialPlacement); })) {
      // No ad came up, so no hidden event will follow to lower these; left raised,
      // fullScreenInFlight_ would block later interstitial and rewarded requests.
      isAdShowing_ = false;
      fullScreenInFlight_ = false;
    }
  } else if (AdMobInterstitialAd && AdMobInterstitialAd->CanShowAd()) {
    interstitialCooldownTimer = InterstitialCooldown;
    ShowAdMobInterstitial();
  }
}

void AdsManager::ShowAppOpenWithFallback() {
  Note("app open");
  ShowAppOpen();
}

// Asks the MAX SDK whether an ad is ready, since no ready flag is kept for this kind. The flags go
// up before the show call, so that a close or failure event raised inside it finds them set;
// raised afterwards, fullScreenInFlight_ would stay up with no event left to lower it.
void AdsManager::ShowAppOpen() {
  if (disableAds || Removed()) return;
  if (MaxSdk::IsAppOpenAdReady(MaxAndroidIds.MaxAppOpenId)) {
    isAdShowing_ = true;
    fullScreenInFlight_ = true;
    if (!Guard("AppOpen Show Error: ", [&] { MaxSdk::ShowAppOpenAd(MaxAndroidIds.MaxAppOpenId); }))
      fullScreenInFlight_ = false;
  } else if (appOpenAd && appOpenAd->CanShowAd()) {
    isAdShowing_ = true;
    fullScreenInFlight_ = true;
    if (!Guard("AppOpen Show Error: ", [&] { appOpenAd->Show(); })) fullScreenInFlight_ = false;
  }
}

void AdsManager::ShowRewardedWithFallback(RewardSuceeded success, RewardFailed failed) {
  Note("rewarded");
  // Neither disableAds, the cooldown nor Removed() is asked here: a rewarded request is served in
  // all three cases.
  if (RefuseWhileShowing()) return;
  // The first ad ready wins, in the order MAX rewarded, MAX interstitial, AdMob rewarded, AdMob
  // interstitial; a ready MAX interstitial is thus used even when an AdMob rewarded ad is loaded.
  // A rewarded ad takes `success` and an interstitial takes `failed`, which is then the callback
  // that runs once the interstitial closes. With nothing ready, neither callback runs.
  if (MaxSdk::IsRewardedAdReady(MaxAndroidIds.MaxRewardedId)) showOnlyMaxRewarded(std::move(success));
  else if (isInterstitialReady) ShowOnlyMaxInterstitialWithRewarded(std::move(failed));
  else if (AdMobRewardedAd && AdMobRewardedAd->CanShowAd()) ShowOnlyAdMobReward(std::move(success));
  else if (AdMobInterstitialAd && AdMobInterstitialAd->CanShowAd())
    ShowOnlyAdMobInterstitialWithReward(std::move(failed));
}

// ---------------------------------------------------------------------------------------------
// Rewards

void AdsManager::OnRewardedAdReceived() {
  // Lets one notice per show through, however many arrive. Each of the four rewarded show methods
  // sets rewardGiven back to false before its ad opens.
  if (rewardGiven) return;
  rewardGiven = true;
  // The pair stored now is the one this notice pays, whatever a later request stores.
  StartRoutine(GrantRewardWithDelay(0.3f, SuccessReward.Get(), FailedReward.Get()));
}

// The callbacks come by value because the routine runs on after its caller has returned;
// references to the caller's temporaries would dangle during the wait.
rr::Routine AdsManager::GrantRewardWithDelay(float delay, RewardSuceeded success, RewardFailed failed) {
  co_await rr::WaitRealtime(delay);
  GrantReward(success, failed);
}

// Calls whichever callback is set. The show methods fill one of the pair and empty the other, so
// one runs per reward. An exception from a callback is logged and does not reach the routine.
void AdsManager::GrantReward(const RewardSuceeded& success, const RewardFailed& failed) {
  try {
    if (success) success();
    if (failed) failed();
  } catch (const std::exception& e) {
    rr::Log::Error("Reward Grant Error: {}", e.what());
  }
}

// ---------------------------------------------------------------------------------------------
// MAX banner and MREC

void AdsManager::InitMaxBanner() {
  // A second round of subscriptions would handle every event twice, and so report each banner's
  // revenue twice.
  if (isBannerInitialized) return;
  isBannerInitialized = true;
  MaxSdk::Banner.OnAdLoadedEvent.Add(this, &AdsManager::OnMaxBannerAdLoadedEvent);
  MaxSdk::Banner.OnAdLoadFailedEvent.Add(this, &AdsManager::OnMaxBannerAdLoadFailedEvent);
  MaxSdk::Banner.OnAdRevenuePaidEvent.Add(this, &AdsManager::OnMaxBannerRevenuePaid);
}

void AdsManager::CreateMaxBanner() {
  MaxSdk::CreateBanner(MaxAndroidIds.MaxBannerId, MaxBannerPosition);
  // From here on the hide paths may call the SDK for this banner; before that they skip MAX.
  maxBannerCreated_ = true;
  MaxSdk::SetBannerPlacement(MaxAndroidIds.MaxBannerId, kBannerPlacement);
}

// Has no once-only test as InitMaxBanner has, so it must be called once per manager;
// OnMaxInitialized does that.
void AdsManager::InitMaxMrec() {
  MaxSdk::MRec.OnAdLoadedEvent.Add(this, &AdsManager::OnMaxMRecAdLoadedEvent);
  MaxSdk::MRec.OnAdLoadFailedEvent.Add(this, &AdsManager::OnMaxMRecAdLoadFailedEvent);
  MaxSdk::MRec.OnAdRevenuePaidEvent.Add(this, &AdsManager::OnMaxMrecRevenuePaid);
}

void AdsManager::CreateMaxMrec() {
  MaxSdk::CreateMRec(MaxAndroidIds.MaxMrecId, MaxMrecPosition);
  maxMrecCreated_ = true;
  MaxSdk::SetMRecPlacement(MaxAndroidIds.MaxMrecId, kMrecPlacement);
}

// Brings the banner back 0.3 after a MAX interstitial has closed. It calls ShowBanner and not the
// facade, so no request is noted.
rr::Routine AdsManager::ShowMaxBannerWithDelay() {
  co_await rr::WaitRealtime(0.3);
  ShowBanner();
}

// A MAX banner shows itself as soon as it loads, even over an AdMob pair already visible; hiding
// that pair keeps the two networks from sharing the screen.
void AdsManager::OnMaxBannerAdLoadedEvent(std::string, MaxSdk::AdInfo) {
  MaxBannerAdLoaded = true;
  Guard("MAX Show Error: ", [&] { MaxSdk::ShowBanner(MaxAndroidIds.MaxBannerId); });
  IsAnyBannerShowing = true;
  if (AdMobBannerLeftView) AdMobBannerLeftView->Hide();
  if (AdMobBannerRightView) AdMobBannerRightView->Hide();
}

// With the flag down, the next ShowBanner turns to the AdMob banners if one is loaded.
void AdsManager::OnMaxBannerAdLoadFailedEvent(std::string, MaxSdk::ErrorInfo) { MaxBannerAdLoaded = false; }

// The impression reports come with the analytics services; an event without ad information is
// ignored.
void AdsManager::OnMaxBannerRevenuePaid(std::string adUnitId, MaxSdk::AdInfo adInfo) {
  if (adInfo.adUnitIdentifier.empty()) return;
  OnMaxFirebaseAdRevenuePaidEvent(adUnitId, adInfo);
  onMaxBannerAdRevenuePaidEventSolarSDK(adUnitId, adInfo);
}

// Unlike the banner, a loaded MREC is not shown here; it waits until ShowMrec is called.
void AdsManager::OnMaxMRecAdLoadedEvent(std::string, MaxSdk::AdInfo) { MaxMrecLoaded = true; }
void AdsManager::OnMaxMRecAdLoadFailedEvent(std::string, MaxSdk::ErrorInfo) { MaxMrecLoaded = false; }
void AdsManager::OnMaxMrecRevenuePaid(std::string adUnitId, MaxSdk::AdInfo adInfo) {
  if (adInfo.adUnitIdentifier.empty()) return;
  OnMaxFirebaseAdRevenuePaidEvent(adUnitId, adInfo);
  onMaxMrecRevenuePaidEventSolarSDK(adUnitId, adInfo);
}

// ---------------------------------------------------------------------------------------------
// AdMob banners and MREC

void AdsManager::LoadAdMobBannerLeft() {
  // One successful load is enough: afterwards this returns at once. NotLoaded and NoFill go on to
  // a request, so a failed banner is tried again the next time ShowBanner finds nothing to show.
  if (Removed() || IsAdMobBannerLeftLoaded) return;
  if (bannerLeftState == AdMobAdLoadState::Loading || bannerLeftState == AdMobAdLoadState::Loaded) return;
  if (Offline()) return;
  CreateAdMobBannerLeft();
  // Set before LoadAd, so that an answer delivered inside that call is not overwritten with
  // Loading.
  bannerLeftState = AdMobAdLoadState::Loading;
  AdMobBannerLeftView->LoadAd(rr::AdRequest{});
  // Keeps the banner out of sight when it arrives; ShowAdMobBannerLeft makes it visible.
  AdMobBannerLeftView->Hide();
}

void AdsManager::LoadAdMobBannerRight() {
  if (Removed() || IsAdMobBannerRightLoaded) return;
  if (bannerRightState == AdMobAdLoadState::Loading || bannerRightState == AdMobAdLoadState::Loaded) return;
  if (Offline()) return;
  CreateAdMobBannerRight();
  bannerRightState = AdMobAdLoadState::Loading;
  AdMobBannerRightView->LoadAd(rr::AdRequest{});
  AdMobBannerRightView->Hide();
}

void AdsManager::LoadAdMobMrec() {
  if (Removed() || IsAdMobMrecLoaded) return;
  // Loaded needs no test of its own here, as OnMrecLoaded and OnMrecFailed change mrecState and
  // IsAdMobMrecLoaded together.
  if (mrecState == AdMobAdLoadState::Loading) return;
  if (Offline()) return;
  CreateAdMobMrec();
  mrecState = AdMobAdLoadState::Loading;
  AdMobMrecView->LoadAd(rr::AdRequest{});
  AdMobMrecView->Hide();
}

// Replaces an earlier view, destroying it first so that it does not linger beside the new one. The
// handlers are attached before this returns, so before LoadAdMobBannerLeft sends the request. The
// right banner and the MREC are made the same way.
void AdsManager::CreateAdMobBannerLeft() {
  if (AdMobBannerLeftView) DestroyAdMobBannerLeft();
  AdMobBannerLeftView =
      std::make_shared<rr::BannerView>(adMobIds.AdmobBannerLeftId, rr::AdSize::Banner(), AdMobBannerLeftPosition);
  CallBackAdMobBannerLeft();
}

void AdsManager::CreateAdMobBannerRight() {
  if (AdMobBannerRightView) DestroyAdMobBannerRight();
  AdMobBannerRightView =
      std::make_shared<rr::BannerView>(adMobIds.AdmobBannerRightId, rr::AdSize::Banner(), AdMobBannerRightPosition);
  CallBackAdMobBannerRight();
}

void AdsManager::CreateAdMobMrec() {
  if (AdMobMrecView) DestroyAdMobMrec();
  AdMobMrecView =
      std::make_shared<rr::BannerView>(adMobIds.AdmobMrecId, rr::AdSize::MediumRectangle(), AdMobMrecPosition);
  CallBackAdMobMrec();
}

void AdsManager::CallBackAdMobBannerLeft() {
  AdMobBannerLeftView->OnBannerAdLoaded.Add(this, &AdsManager::OnBannerLeftLoaded);
  AdMobBannerLeftView->OnBannerAdLoadFailed.Add(this, &AdsManager::OnBannerLeftFailed);
}

void AdsManager::CallBackAdMobBannerRight() {
  AdMobBannerRightView->OnBannerAdLoaded.Add(this, &AdsManager::OnBannerRightLoaded);
  AdMobBannerRightView->OnBannerAdLoadFailed.Add(this, &AdsManager::OnBannerRightFailed);
}

void AdsManager::CallBackAdMobMrec() {
  AdMobMrecView->OnBannerAdLoaded.Add(this, &AdsManager::OnMrecLoaded);
  AdMobMrecView->OnBannerAdLoadFailed.Add(this, &AdsManager::OnMrecFailed);
}

// Destroy ends the ad on the SDK's side and reset drops this manager's reference; later null tests
// on the view then read as "no banner". Calling it without a view does nothing.
void AdsManager::DestroyAdMobBannerLeft() {
  if (!AdMobBannerLeftView) return;
  AdMobBannerLeftView->Destroy();
  AdMobBannerLeftView.reset();
}

void AdsManager::DestroyAdMobBannerRight() {
  if (!AdMobBannerRightView) return;
  AdMobBannerRightView->Destroy();
  AdMobBannerRightView.reset();
}

void AdsManager::DestroyAdMobMrec() {
  if (!AdMobMrecView) return;
  AdMobMrecView->Destroy();
  AdMobMrecView.reset();
}

// Needs AdMob started and a view created; otherwise it does nothing, so ShowBanner can call both
// sides even when one of them has no view. The position is set again on every show.
void AdsManager::ShowAdMobBannerLeft() {
  if (Removed() || !isAdMobInitialized || !AdMobBannerLeftView) return;
  AdMobBannerLeftView->Hide();
  AdMobBannerLeftView->Show();
  AdMobBannerLeftView->SetPosition(AdMobBannerLeftPosition);
}

void AdsManager::ShowAdMobBannerRight() {
  if (Removed() || !isAdMobInitialized || !AdMobBannerRightView) return;
  AdMobBannerRightView->Hide();
  AdMobBannerRightView->Show();
  AdMobBannerRightView->SetPosition(AdMobBannerRightPosition);
}

void AdsManager::ShowAdMobMrec() {
  if (Removed() || !isAdMobInitialized || !AdMobMrecView) return;
  AdMobMrecView->Hide();
  AdMobMrecView->Show();
  AdMobMrecView->SetPosition(AdMobMrecPosition);
}

void AdsManager::HideAdMobBannerLeft() {
  if (AdMobBannerLeftView) AdMobBannerLeftView->Hide();
}
void AdsManager::HideAdMobBannerRight() {
  if (AdMobBannerRightView) AdMobBannerRightView->Hide();
}
void AdsManager::HideAdMobMrec() {
  if (AdMobMrecView) AdMobMrecView->Hide();
}

void AdsManager::OnBannerLeftLoaded() {
  rr::Log::Info("AdMob Left Banner Loaded With Response : {}",
                AdMobBannerLeftView ? AdMobBannerLeftView->GetResponseInfo().ToString() : std::string());
  bannerLeftState = AdMobAdLoadState::Loaded;
  IsAdMobBannerLeftLoaded = true;
  // True while at least one side is loaded; ShowBanner reads this and not the two separate flags.
  AdMobBannerAdLoaded = true;
}

void AdsManager::OnBannerLeftFailed(rr::LoadAdError error) {
  rr::Log::Info("AdMob Left Banner Failed With Response : {}", error.ToString());
  bannerLeftState = AdMobAdLoadState::NoFill;
  IsAdMobBannerLeftLoaded = false;
  // The other side decides: if the left fails while the right is loaded, the pair still counts as
  // loaded; if neither is, ShowBanner no longer takes the AdMob branch.
  AdMobBannerAdLoaded = IsAdMobBannerRightLoaded;
}

void AdsManager::OnBannerRightLoaded() {
  rr::Log::Info("AdMob Banner Right Loaded With Response : {}",
                AdMobBannerRightView ? AdMobBannerRightView->GetResponseInfo().ToString() : std::string());
  bannerRightState = AdMobAdLoadState::Loaded;
  IsAdMobBannerRightLoaded = true;
  AdMobBannerAdLoaded = true;
}

void AdsManager::OnBannerRightFailed(rr::LoadAdError error) {
  rr::Log::Info("AdMob Banner Right Failed With Response : {}", error.ToString());
  bannerRightState = AdMobAdLoadState::NoFill;
  IsAdMobBannerRightLoaded = false;
  AdMobBannerAdLoaded = IsAdMobBannerLeftLoaded;
}

void AdsManager::OnMrecLoaded() {
  mrecState = AdMobAdLoadState::Loaded;
  IsAdMobMrecLoaded = true;
  AdmobMrecLoaded = true;
}

// Clears both loaded flags: IsAdMobMrecLoaded lets LoadAdMobMrec try again, and AdmobMrecLoaded
// keeps ShowMrec away from this view.
void AdsManager::OnMrecFailed(rr::LoadAdError) {
  mrecState = AdMobAdLoadState::NoFill;
  IsAdMobMrecLoaded = false;
  AdmobMrecLoaded = false;
}

// ---------------------------------------------------------------------------------------------
// MAX interstitial

namespace {
// Doubles the retry delay with each attempt up to a ceiling: attempt 1 gives 2, attempt 3 gives 8,
// and attempt 6 and every later one give 64.
float Backoff(int32_t attempt) { return static_cast<float>(std::pow(2.0, std::min(6, attempt))); }
}  // namespace

void AdsManager::InitMaxInterstitial() {
  MaxSdk::Interstitial.OnAdLoadedEvent.Add(this, &AdsManager::OnInterstitialLoadedEvent);
  MaxSdk::Interstitial.OnAdLoadFailedEvent.Add(this, &AdsManager::OnInterstitialLoadFailedEvent);
  MaxSdk::Interstitial.OnAdDisplayedEvent.Add(this, &AdsManager::OnInterstitialDisplayedEvent);
  MaxSdk::Interstitial.OnAdHiddenEvent.Add(this, &AdsManager::OnInterstitialHiddenEvent);
  MaxSdk::Interstitial.OnAdDisplayFailedEvent.Add(this, &AdsManager::OnInterstitialDisplayFailedEvent);
  MaxSdk::Interstitial.OnAdRevenuePaidEvent.Add(this, &AdsManager::OnMaxInterstitialRevenuePaid);
  // Comes last, so the first load's result finds its handlers attached.
  LoadMaxInterstitial();
}

void AdsManager::LoadMaxInterstitial() {
  // Allows one load at a time and none while an ad is waiting. Handlers that want a new ad must
  // therefore lower both flags before they call this.
  if (isInterstitialLoading || isInterstitialReady) return;
  isInterstitialLoading = true;
  if (!Guard("LoadInterstitial Error: ", [&] { MaxSdk::LoadInterstitial(MaxAndroidIds.MaxInterstitialId); }))
    isInterstitialLoading = false;
}

void AdsManager::OnInterstitialLoadedEvent(std::string, MaxSdk::AdInfo) {
  isInterstitialReady = true;
  isInterstitialLoading = false;
  // A success starts the next series of failures again at the shortest delay.
  retryAttempt = 0;
}

void AdsManager::OnInterstitialLoadFailedEvent(std::string, MaxSdk::ErrorInfo) {
  isInterstitialReady = false;
  isInterstitialLoading = false;
  // Drops a retry still pending, so that at most one is queued.
  CancelScheduled("LoadMaxInterstitial");
  // Allows 17 retries in a row: the first failure raises the count from 0 to 1 and waits 2, the
  // 17th raises it from 16 to 17 and waits 64, and the 18th finds 17 and schedules nothing.
  if (retryAttempt <= 16) {
    retryAttempt += 1;
    Schedule("LoadMaxInterstitial", Backoff(retryAttempt));
  }
}

void AdsManager::OnInterstitialDisplayedEvent(std::string, MaxSdk::AdInfo) {}

// The ad that failed to show counts as spent. Both load flags go down first, since
// LoadMaxInterstitial would otherwise return without asking for a new one.
void AdsManager::OnInterstitialDisplayFailedEvent(std::string, MaxSdk::ErrorInfo, MaxSdk::AdInfo) {
  fullScreenInFlight_ = false;
  isInterstitialReady = false;
  isInterstitialLoading = false;
  LoadMaxInterstitial();
}

void AdsManager::OnInterstitialHiddenEvent(std::string, MaxSdk::AdInfo) {
  fullScreenInFlight_ = false;
  // An interstitial has no reward event of its own, so when it stood in for a rewarded ad, closing
  // it is what earns the reward. The flag is lowered before paying, so the next plain interstitial
  // pays nothing.
  if (InterstitalAdRecievedReward) {
    InterstitalAdRecievedReward = false;
    OnRewardedAdReceived();
  }
  StartRoutine(ShowMaxBannerWithDelay());
  isInterstitialReady = false;
  isInterstitialLoading = false;
  LoadMaxInterstitial();
  HideMrec();
}

void AdsManager::OnMaxInterstitialRevenuePaid(std::string adUnitId, MaxSdk::AdInfo adInfo) {
  if (adInfo.adUnitIdentifier.empty()) return;
  OnMaxFirebaseAdRevenuePaidEvent(adUnitId, adInfo);
  OnMaxInterstitialRevenuePaidEventSolarSDK(adUnitId, adInfo);
}

// ---------------------------------------------------------------------------------------------
// AdMob interstitial

void AdsManager::LoadAdMobInterstitial() {
  if (Offline()) return;
  // The old ad is dropped before the new one is requested, so no AdMob interstitial is available
  // until the callback stores one. A failed load leaves it that way.
  if (AdMobInterstitialAd) DestroyAdMobInterstitial();
  rr::Ref<AdsManager> self = this;
  rr::InterstitialAd::Load(adMobIds.AdmobInterstitialId, rr::AdRequest{},
                           [self](std::shared_ptr<rr::InterstitialAd> ad, std::optional<rr::LoadAdError> error) {
                             // The manager may be gone when the answer arrives. Nothing is stored
                             // unless it still exists and the ad came without an error.
                             if (!self || error || !ad) return;
                             self->AdMobInterstitialAd = ad;
                             ad->OnAdFullScreenContentClosed.Add(self.Get(), &AdsManager::OnAdMobInterstitialClosed);
                           });
}

void AdsManager::OnAdMobInterstitialClosed() {
  fullScreenInFlight_ = false;
  if (InterstitalAdRecievedReward) {
    InterstitalAdRecievedReward = false;
    OnRewardedAdReceived();
  }
  CancelScheduled("LoadAdMobInterstitial");
  // The reload destroys the ad that has just closed; scheduling it lets this handler, which that
  // ad's own event called, return first.
  Schedule("LoadAdMobInterstitial", 1.0f);
  HideMrec();
}

void AdsManager::ShowAdMobInterstitial() {
  // Cleared before the readiness test, so a leftover reward mark cannot turn this plain
  // interstitial into a paid one.
  InterstitalAdRecievedReward = false;
  if (!AdMobInterstitialAd || !AdMobInterstitialAd->CanShowAd()) return;
  isAdShowing_ = true;
  fullScreenInFlight_ = true;
  if (!Guard("AdMob Interstitialk Error: ", [&] { AdMobInterstitialAd->Show(); })) {
    isAdShowing_ = false;
    fullScreenInFlight_ = false;
  }
}

void AdsManager::DestroyAdMobInterstitial() {
  if (!AdMobInterstitialAd) return;
  AdMobInterstitialAd->Destroy();
  AdMobInterstitialAd.reset();
}

// ---------------------------------------------------------------------------------------------
// Rewarded ads

void AdsManager::InitMaxRewarded() {
  MaxSdk::Rewarded.OnAdLoadedEvent.Add(this, &AdsManager::OnRewardedAdLoadedEvent);
  MaxSdk::Rewarded.OnAdLoadFailedEvent.Add(this, &AdsManager::OnRewardedAdLoadFailedEvent);
  MaxSdk::Rewarded.OnAdDisplayedEvent.Add(this, &AdsManager::OnRewardedAdDisplayedEvent);
  MaxSdk::Rewarded.OnAdHiddenEvent.Add(this, &AdsManager::OnRewardedAdHiddenEvent);
  MaxSdk::Rewarded.OnAdDisplayFailedEvent.Add(this, &AdsManager::OnRewardedAdFailedToDisplayEvent);
  MaxSdk::Rewarded.OnAdReceivedRewardEvent.Add(this, &AdsManager::OnRewardedAdReceivedRewardEvent);
  MaxSdk::Rewarded.OnAdRevenuePaidEvent.Add(this, &AdsManager::OnMaxRewardedRevenuePaid);
  LoadMaxRewarded();
}

void AdsManager::LoadMaxRewarded() {
  // isRewardedReady serves to hold back this load and nothing more: ShowRewardedWithFallback asks
  // the SDK whether an ad is ready.
  if (isRewardedLoading || isRewardedReady) return;
  isRewardedLoading = true;
  if (!Guard("LoadRewarded Error: ", [&] { MaxSdk::LoadRewardedAd(MaxAndroidIds.MaxRewardedId); }))
    isRewardedLoading = false;
}

void AdsManager::OnRewardedAdLoadedEvent(std::string, MaxSdk::AdInfo) {
  isRewardedLoading = false;
  isRewardedReady = true;
  Reward_retryAttempt = 0;
}

void AdsManager::OnRewardedAdLoadFailedEvent(std::string, MaxSdk::ErrorInfo) {
  isRewardedLoading = false;
  isRewardedReady = false;
  CancelScheduled("LoadMaxRewarded");
  // The same limit and delays as for the interstitial, with a count of its own, so failures of one
  // kind do not slow the other.
  if (Reward_retryAttempt <= 16) {
    Reward_retryAttempt += 1;
    Schedule("LoadMaxRewarded", Backoff(Reward_retryAttempt));
  }
}

// The ad is used up once it is on screen, so a new load is allowed again.
void AdsManager::OnRewardedAdDisplayedEvent(std::string, MaxSdk::AdInfo) { isRewardedReady = false; }

void AdsManager::OnRewardedAdFailedToDisplayEvent(std::string, MaxSdk::ErrorInfo, MaxSdk::AdInfo) {
  fullScreenInFlight_ = false;
  isRewardedLoading = false;
  isRewardedReady = false;
  CancelScheduled("LoadMaxRewarded");
  Schedule("LoadMaxRewarded", 1.0f);
}

// Closing pays nothing: the reward has its own event. The stored callbacks stay in place, so a
// reward event that arrives after this one is still paid.
void AdsManager::OnRewardedAdHiddenEvent(std::string, MaxSdk::AdInfo) {
  fullScreenInFlight_ = false;
  isRewardedLoading = false;
  isRewardedReady = false;
  CancelScheduled("LoadMaxRewarded");
  Schedule("LoadMaxRewarded", 1.0f);
}

void AdsManager::OnRewardedAdReceivedRewardEvent(std::string, MaxSdk::Reward, MaxSdk::AdInfo) {
  OnRewardedAdReceived();
}

void AdsManager::OnMaxRewardedRevenuePaid(std::string adUnitId, MaxSdk::AdInfo adInfo) {
  if (adInfo.adUnitIdentifier.empty()) return;
  OnMaxFirebaseAdRevenuePaidEvent(adUnitId, adInfo);
  OnMaxRewardedAdRevenuePaidEventSolarSDK(adUnitId, adInfo);
}

// Stores the callback before the ad opens, because the reward event finds it through
// SuccessReward. FailedReward is emptied, since GrantReward would also run one left over from an
// earlier request, and rewardGiven is lowered so that this show can pay.
void AdsManager::showOnlyMaxRewarded(RewardSuceeded success) {
  SuccessReward = std::move(success);
  FailedReward = RewardFailed{};
  isAdShowing_ = true;
  rewardGiven = false;
  InterstitalAdRecievedReward = false;
  fullScreenInFlight_ = true;
  if (!Guard("ShowRewarded Error: ",
             [&] { MaxSdk::ShowRewardedAd(MaxAndroidIds.MaxRewardedId, kRewardedPlacement); })) {
    isRewardedLoading = false;
    fullScreenInFlight_ = false;
  }
}

// With the reward mark set, the path is: the ad hides, OnInterstitialHiddenEvent calls
// OnRewardedAdReceived, and 0.3 later GrantReward runs `failed`. SuccessReward is emptied so that
// nothing else runs with it.
void AdsManager::ShowOnlyMaxInterstitialWithRewarded(RewardFailed failed) {
  isAdShowing_ = true;
  SuccessReward = RewardSuceeded{};
  FailedReward = std::move(failed);
  rewardGiven = false;
  InterstitalAdRecievedReward = true;
  fullScreenInFlight_ = true;
  if (!Guard("MAX Show Interstitial Error: ",
             [&] { MaxSdk::ShowInterstitial(MaxAndroidIds.MaxInterstitialId, kInterstitialPlacement); })) {
    isAdShowing_ = false;
    fullScreenInFlight_ = false;
  }
}

void AdsManager::LoadAdMobRewarded() {
  // Just an explicit NotReachable stops this load, a narrower test than Offline().
  if (rr::Reachability::Get() == rr::NetworkReachability::NotReachable) return;
  if (AdMobRewardedAd) DestroyAdMobRewarded();
  rr::Ref<AdsManager> self = this;
  rr::RewardedAd::Load(
      adMobIds.AdmobRewardedId, rr::AdRequest{},
      [self](std::shared_ptr<rr::RewardedAd> ad, std::optional<rr::LoadAdError> error) {
        if (!self) return;
        if (error) {
          rr::Log::Error("AdMob Rewarded Failed With Response : {}", error->ToString());
          return;
        }
        if (!ad) {
          rr::Log::Error("Unexpected error: AdMob Rewarded Failed With ad null.");
          return;
        }
        rr::Log::Info("AdMob Rewarded Loaded With Response {}", ad->GetResponseInfo().ToString());
        // The ad is stored first and then wired up: closing it schedules the next load, while a
        // failed show does no more than end the show in flight.
        self->AdMobRewardedAd = ad;
        ad->OnAdPaid.Add([](rr::AdValue v) { rr::Log::Info("Rewarded ad paid {0} {1}.", v.Value, v.CurrencyCode); });
        ad->OnAdFullScreenContentClosed.Add(self.Get(), &AdsManager::OnAdMobRewardedClosed);
        ad->OnAdFullScreenContentFailed.Add(self.Get(), &AdsManager::OnAdMobRewardedFailed);
      });
}

void AdsManager::OnAdMobRewardedClosed() {
  fullScreenInFlight_ = false;
  CancelScheduled("LoadAdMobRewarded");
  Schedule("LoadAdMobRewarded", 1.0f);
}

// Nothing else happens on a failed show; the flag only ends the show in flight.
void AdsManager::OnAdMobRewardedFailed(rr::AdError) { fullScreenInFlight_ = false; }

// AdMob reports the reward through the callback handed to Show and not through an event on the ad,
// so the payment starts there. OnAdMobRewardedClosed looks after the flag and the reload.
void AdsManager::ShowOnlyAdMobReward(RewardSuceeded success) {
  SuccessReward = std::move(success);
  FailedReward = RewardFailed{};
  rewardGiven = false;
  isAdShowing_ = true;
  fullScreenInFlight_ = true;
  rr::Ref<AdsManager> self = this;
  if (!Guard("AdMob Rewarded Error: ", [&] {
        AdMobRewardedAd->Show([self](rr::AdReward reward) {
          rr::Log::Info("Rewarded ad granted a reward: {0} {1}", reward.Amount, reward.Type);
          if (!self) return;
          self->InterstitalAdRecievedReward = false;
          self->OnRewardedAdReceived();
        });
      })) {
    isAdShowing_ = false;
    fullScreenInFlight_ = false;
  }
}

// The AdMob counterpart of ShowOnlyMaxInterstitialWithRewarded: OnAdMobInterstitialClosed sees the
// mark and starts the payment of `failed`.
void AdsManager::ShowOnlyAdMobInterstitialWithReward(RewardFailed failed) {
  SuccessReward = RewardSuceeded{};
  FailedReward = std::move(failed);
  InterstitalAdRecievedReward = true;
  rewardGiven = false;
  isAdShowing_ = true;
  fullScreenInFlight_ = true;
  if (!Guard("AdMob Interstitialk Error: ", [&] { AdMobInterstitialAd->Show(); })) {
    isAdShowing_ = false;
    fullScreenInFlight_ = false;
  }
}

void AdsManager::DestroyAdMobRewarded() {
  if (!AdMobRewardedAd) return;
  AdMobRewardedAd->Destroy();
  AdMobRewardedAd.reset();
}

// ---------------------------------------------------------------------------------------------
// App-open ads

void AdsManager::LoadMaxAppOpen() {
  Guard("AppOpen Load Error: ", [&] { MaxSdk::LoadAppOpenAd(MaxAndroidIds.MaxAppOpenId); });
}

void AdsManager::InitMaxAppOpen() {
  MaxSdk::AppOpen.OnAdDisplayedEvent.Add(this, &AdsManager::OnAppOpenDisplayedEvent);
  MaxSdk::AppOpen.OnAdHiddenEvent.Add(this, &AdsManager::OnAppOpenHiddenEvent);
  MaxSdk::AppOpen.OnAdRevenuePaidEvent.Add(this, &AdsManager::OnMaxAppOpenRevenuePaid);
  // A failed show ends the show in flight; nothing else happens.
  MaxSdk::AppOpen.OnAdDisplayFailedEvent.AddBound(
      this, [self = rr::Ref<AdsManager>(this)](std::string, MaxSdk::ErrorInfo, MaxSdk::AdInfo) {
        if (self) self->fullScreenInFlight_ = false;
      });
}

// Takes the banners away while the app-open ad covers the screen; the hidden handler schedules
// their return.
void AdsManager::OnAppOpenDisplayedEvent(std::string, MaxSdk::AdInfo) { HideBanner(); }

void AdsManager::OnAppOpenHiddenEvent(std::string, MaxSdk::AdInfo) {
  fullScreenInFlight_ = false;
  // Cancelling before scheduling leaves one pending call of each name. The banner comes back after
  // 0.3 and the next app-open load follows after 1.0.
  CancelScheduled("ShowBannerWithFallback");
  Schedule("ShowBannerWithFallback", 0.3f);
  CancelScheduled("LoadMaxAppOpen");
  Schedule("LoadMaxAppOpen", 1.0f);
}

void AdsManager::OnMaxAppOpenRevenuePaid(std::string adUnitId, MaxSdk::AdInfo adInfo) {
  if (adInfo.adUnitIdentifier.empty()) return;
  OnMaxFirebaseAdRevenuePaidEvent(adUnitId, adInfo);
  OnMaxAppOpenRevenuePaidEventSolarSDK(adUnitId, adInfo);
}

void AdsManager::LoadAdMobAppOpen() {
  // A held ad is given up before the new request, so a failed load leaves none to show.
  if (appOpenAd) {
    appOpenAd->Destroy();
    appOpenAd.reset();
  }
  rr::Ref<AdsManager> self = this;
  rr::AppOpenAd::Load(adMobIds.AdmobAppOpenId, rr::AdRequest{},
                      [self](std::shared_ptr<rr::AppOpenAd> ad, std::optional<rr::LoadAdError> error) {
                        if (!self) return;
                        if (!ad || error) {
                          rr::Log::Error("AdMob AppOpen Failed With Response : {}",
                                         error ? error->ToString() : std::string("no ad"));
                          return;
                        }
                        rr::Log::Info("AdMob AppOpen Loaded With Response : {}", ad->GetResponseInfo().ToString());
                        // Counted from the ad's arrival and not from the request: one that arrives
                        // at clock 1000 expires at 15400.
                        self->AppOpenExpireTime = rr::WallClock::Now() + kAppOpenLifetimeSeconds;
                        self->appOpenAd = ad;
                        ad->OnAdImpressionRecorded.Add([] { rr::Log::Info("App open ad recorded an impression."); });
                        ad->OnAdClicked.Add([] { rr::Log::Info("App open ad was clicked."); });
                        ad->OnAdFullScreenContentOpened.Add(self.Get(), &AdsManager::OnAdMobAppOpenOpened);
                        ad->OnAdFullScreenContentClosed.Add(self.Get(), &AdsManager::OnAdMobAppOpenClosed);
                        ad->OnAdFullScreenContentFailed.Add(self.Get(), &AdsManager::OnAdMobAppOpenFailed);
                      });
}

void AdsManager::OnAdMobAppOpenOpened() {
  HideBanner();
  rr::Log::Info("App open ad full screen content opened.");
}

void AdsManager::OnAdMobAppOpenClosed() {
  fullScreenInFlight_ = false;
  // Requests the next ad at once, without a retry delay, and brings the banners back through
  // ShowBanner, which notes no request.
  LoadAdMobAppOpen();
  ShowBanner();
  rr::Log::Info("App open ad full screen content closed.");
}

void AdsManager::OnAdMobAppOpenFailed(rr::AdError error) {
  fullScreenInFlight_ = false;
  rr::Log::Info("App open ad failed to open full screen content with error : {}", error.ToString());
  LoadAdMobAppOpen();
}

// Needs a loaded ad that can be shown and has not expired; at the exact expiry second it already
// counts as expired.
bool AdsManager::IsAdmobAdAvailable() {
  return appOpenAd && appOpenAd->CanShowAd() && rr::WallClock::Now() < AppOpenExpireTime;
}

// Shows the AdMob ad without trying MAX first, and refuses an expired one. A failed call lowers
// both flags, so the next resume and the next request are not held up by an ad that never opened.
void AdsManager::ShowAdMobAppOpen() {
  if (Removed() || !IsAdmobAdAvailable()) return;
  isAdShowing_ = true;
  fullScreenInFlight_ = true;
  if (!Guard("AdMobAppOpen Error: ", [&] { appOpenAd->Show(); })) {
    isAdShowing_ = false;
    fullScreenInFlight_ = false;
  }
}

// ---------------------------------------------------------------------------------------------

// ---------------------------------------------------------------------------------------------
// Revenue reports

namespace {

// AdInfo carries the revenue of one impression; times 1000 it becomes the figure per thousand, so
// 0.002 is reported as 2.0.
void SolarReport(const std::string& adUnitId, const MaxSdk::AdInfo& adInfo, int adType) {
  rr::SolarEngine::TrackAdImpression(
      {adInfo.networkName, "MAX", adUnitId, adType, adInfo.revenue * 1000.0, "USD", true});
}

}  // namespace

void AdsManager::OnMaxFirebaseAdRevenuePaidEvent(const std::string&, const MaxSdk::AdInfo& impressionData) {
  double value = impressionData.revenue;
  // Impressions that AdMob served through MAX are reported at half their revenue; the eCPM of
  // the attribution record never is.
  const std::string& network = impressionData.networkName;
  // The names must match exactly, which is why the spelling with a trailing space is listed too.
  // An impression of 0.004 from one of them is reported as 0.002, from any other network as 0.004.
  if (network == "Google AdMob" || network == "Google AdMob " || network == "AdMob")
    value = impressionData.revenue * 0.5;
  // Each paid impression logs two events: this one without parameters and then the detailed one.
  rr::Firebase::LogEvent("impressionCall");
  rr::Firebase::LogEvent("ad_impression", {{"ad_platform", std::string("AppLovin")},
                                           {"ad_source", network},
                                           {"ad_unit_name", impressionData.adUnitIdentifier},
                                           {"ad_format", impressionData.adFormat},
                                           {"value", value},
                                           {"currency", std::string("USD")}});
}

// This and the four wrappers after it differ just in the number they pass on as adType.
void AdsManager::onMaxBannerAdRevenuePaidEventSolarSDK(const std::string& adUnitId, const MaxSdk::AdInfo& adInfo) {
  SolarReport(adUnitId, adInfo, 5);
}
void AdsManager::onMaxMrecRevenuePaidEventSolarSDK(const std::string& adUnitId, const MaxSdk::AdInfo& adInfo) {
  SolarReport(adUnitId, adInfo, 10);
}
void AdsManager::OnMaxInterstitialRevenuePaidEventSolarSDK(const std::string& adUnitId, const MaxSdk::AdInfo& adInfo) {
  SolarReport(adUnitId, adInfo, 3);
}
void AdsManager::OnMaxRewardedAdRevenuePaidEventSolarSDK(const std::string& adUnitId, const MaxSdk::AdInfo& adInfo) {
  SolarReport(adUnitId, adInfo, 1);
}
void AdsManager::OnMaxAppOpenRevenuePaidEventSolarSDK(const std::string& adUnitId, const MaxSdk::AdInfo& adInfo) {
  SolarReport(adUnitId, adInfo, 0);
}

// Each name this file passes to Schedule or CancelScheduled is registered here as an op as well,
// so renaming one of those methods means changing the strings in both places.
void AdsManager::Reflect(rr::TypeBuilder<AdsManager>& t) {
  t.Field("loadingCanvas", &AdsManager::loadingCanvas)
      .Field("loadingTime", &AdsManager::loadingTime)
      .Field("MaxBannerPosition", &AdsManager::MaxBannerPosition)
      .Field("MaxMrecPosition", &AdsManager::MaxMrecPosition)
      .Field("MaxAndroidIds", &AdsManager::MaxAndroidIds)
      .Field("testAds", &AdsManager::testAds)
      .Field("adMobIds", &AdsManager::adMobIds)
      .Field("AdMobBannerLeftPosition", &AdsManager::AdMobBannerLeftPosition)
      .Field("AdMobBannerRightPosition", &AdsManager::AdMobBannerRightPosition)
      .Field("AdMobMrecPosition", &AdsManager::AdMobMrecPosition)
      .Field("disableAds", &AdsManager::disableAds)
      .Op("ShowBannerWithFallback", &AdsManager::ShowBannerWithFallback)
      .Op("HideBannerWithFallback", &AdsManager::HideBannerWithFallback)
      .Op("ShowMrecWithFallback", &AdsManager::ShowMrecWithFallback)
      .Op("HideMrecWithFallback", &AdsManager::HideMrecWithFallback)
      .Op("ShowInterstitialWithFallback_WithLoading", &AdsManager::ShowInterstitialWithFallback_WithLoading)
      .Op("ShowInterstitialWithFallback_WithoutLoading", &AdsManager::ShowInterstitialWithFallback_WithoutLoading)
      .Op("ShowAppOpenWithFallback", &AdsManager::ShowAppOpenWithFallback)
      .Op("ShowAdMobAppOpen", &AdsManager::ShowAdMobAppOpen)
      .Op("LoadMaxInterstitial", &AdsManager::LoadMaxInterstitial)
      .Op("LoadMaxRewarded", &AdsManager::LoadMaxRewarded)
      .Op("LoadMaxAppOpen", &AdsManager::LoadMaxAppOpen)
      .Op("LoadAdMobInterstitial", &AdsManager::LoadAdMobInterstitial)
      .Op("LoadAdMobRewarded", &AdsManager::LoadAdMobRewarded);
}
