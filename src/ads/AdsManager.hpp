// The ad manager: the one live owner of every advertisement (a MAX banner or two AdMob banners,
// an MREC, interstitials, app-open and rewarded ads), reached through `Instance`, which reads
// null until the start scene's manager object is switched on. MAX is asked first, AdMob is the
// fallback. Callers use the facade operations, test `Instance` first and skip their ad step
// when it is missing. It survives scene loads; a second manager removes itself at creation.
//
// Rewarded requests answer later through the caller's own methods (RewardSuceeded on an earned
// reward, RewardFailed when an interstitial stood in for it), 0.3 s of real time after the
// notice, never inside the request; a callback whose component is gone is skipped.
#pragma once

#include "ads/AdMobAdLoadState.hpp"
#include "ads/AdMobAdUnitIds.hpp"
#include "ads/MaxAdUnitIds.hpp"
#include "platform/ads/AdMobSdk.hpp"
#include "platform/ads/MaxSdk.hpp"
#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/Statics.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/time/Routine.hpp"
#include "platform/engine/time/Task.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rr {
class BannerView;
class InterstitialAd;
class RewardedAd;
class AppOpenAd;
}  // namespace rr

class AdsManager : public rr::Component {
 public:
  // A caller's method bound to its component; calling it does nothing once the component is gone.
  class BoundCall {
   public:
    BoundCall() = default;
    template <class T>
    BoundCall(T* owner, void (T::*method)()) {
      rr::Handle h = static_cast<const rr::Object*>(owner)->GetHandle();
      owner_ = h;
      fn_ = [h, method] {
        if (auto* o = static_cast<T*>(rr::ObjectTable::Resolve(h))) (o->*method)();
      };
    }
    // An unbound call (tests).
    explicit BoundCall(std::function<void()> fn) : fn_(std::move(fn)) {}
    explicit operator bool() const { return static_cast<bool>(fn_); }
    bool OwnerAlive() const { return owner_.IsNull() || rr::ObjectTable::Resolve(owner_) != nullptr; }
    void operator()() const {
      if (fn_ && OwnerAlive()) fn_();
    }

   private:
    rr::Handle owner_{};
    std::function<void()> fn_;
  };
  using RewardSuceeded = BoundCall;
  using RewardFailed = BoundCall;

  static inline rr::Ref<AdsManager> Instance;

  rr::Ref<rr::SceneObject> loadingCanvas;
  float loadingTime = 2.0f;
  rr::MaxSdk::BannerPosition MaxBannerPosition = rr::MaxSdk::BannerPosition::TopCenter;
  rr::MaxSdk::AdViewPosition MaxMrecPosition = rr::MaxSdk::AdViewPosition::CenterLeft;
  MaxAdUnitIds MaxAndroidIds;
  bool MaxBannerAdLoaded = false;
  bool testAds = false;
  AdMobAdUnitIds adMobIds;
  rr::AdPosition AdMobBannerLeftPosition = rr::AdPosition::TopLeft;
  rr::AdPosition AdMobBannerRightPosition = rr::AdPosition::TopRight;
  rr::AdPosition AdMobMrecPosition = rr::AdPosition::CenterLeft;
  std::shared_ptr<rr::BannerView> AdMobBannerLeftView;
  std::shared_ptr<rr::BannerView> AdMobBannerRightView;
  std::shared_ptr<rr::BannerView> AdMobMrecView;
  bool isAdMobInitialized = false;
  static inline rr::Resettable<bool> IsAdMobBannerLeftLoaded{false};
  static inline rr::Resettable<bool> IsAdMobBannerRightLoaded{false};
  static inline rr::Resettable<bool> IsAdMobMrecLoaded{false};
  static inline rr::Resettable<AdMobAdLoadState> bannerLeftState{AdMobAdLoadState::NotLoaded};
  static inline rr::Resettable<AdMobAdLoadState> bannerRightState{AdMobAdLoadState::NotLoaded};
  static inline rr::Resettable<AdMobAdLoadState> mrecState{AdMobAdLoadState::NotLoaded};
  std::shared_ptr<rr::InterstitialAd> AdMobInterstitialAd;
  std::shared_ptr<rr::RewardedAd> AdMobRewardedAd;
  std::shared_ptr<rr::AppOpenAd> appOpenAd;
  float interstitialCooldownTimer = 0.0f;
  static constexpr float InterstitialCooldown = 0.0f;
  static inline rr::Resettable<RewardFailed> FailedReward;
  static inline rr::Resettable<RewardSuceeded> SuccessReward;
  int64_t AppOpenExpireTime = 0;  // wall-clock seconds (rr::WallClock)
  bool AdMobBannerAdLoaded = false;
  bool IsAnyBannerShowing = false;
  bool disableAds = false;
  bool MaxMrecLoaded = false;
  bool AdmobMrecLoaded = false;
  bool InterstitalAdRecievedReward = false;
  bool isBannerInitialized = false;
  int32_t retryAttempt = 0;
  bool isInterstitialReady = false;
  bool isInterstitialLoading = false;
  int32_t Reward_retryAttempt = 0;
  bool isRewardedLoading = false;
  bool isRewardedReady = false;
  bool rewardGiven = false;

  AdsManager();

  const MaxAdUnitIds& MaxIds() const { return MaxAndroidIds; }
  bool IsAdShowing() const { return isAdShowing_; }

  void OnCreate() override;
  void OnStart() override;
  void Update() override;
  void OnDestroy() override;
  void OnSuspend(bool paused) override;

  // --- The facade ---
  void ShowBannerWithFallback();
  void HideBannerWithFallback();
  void ShowMrecWithFallback();
  void HideMrecWithFallback();
  void ShowInterstitialWithFallback_WithLoading();
  void ShowInterstitialWithFallback_WithoutLoading();
  void ShowAppOpenWithFallback();
  void ShowRewardedWithFallback(RewardSuceeded success, RewardFailed failed);

  // What the facade was asked for from outside, in order: "banner", "hide banner", "mrec",
  // "hide mrec", "interstitial", "interstitial now", "app open", "rewarded".
  const std::vector<std::string>& Requests() const { return requests_; }
  int Requested(const std::string& what) const;

  // --- Start-up ---
  void ApplyTestAdIdsIfNeeded();
  rr::Task InitializeAdsFlow();
  rr::Task OnMaxInitialized(bool adsRemoved);
  void InitializeAdMob(bool adsRemoved);

  // --- Banners and MRECs ---
  void InitMaxBanner();
  void CreateMaxBanner();
  void InitMaxMrec();
  void CreateMaxMrec();
  rr::Routine ShowMaxBannerWithDelay();
  void LoadAdMobBannerLeft();
  void LoadAdMobBannerRight();
  void LoadAdMobMrec();
  void CreateAdMobBannerLeft();
  void CreateAdMobBannerRight();
  void CreateAdMobMrec();
  void CallBackAdMobBannerLeft();
  void CallBackAdMobBannerRight();
  void CallBackAdMobMrec();
  void DestroyAdMobBannerLeft();
  void DestroyAdMobBannerRight();
  void DestroyAdMobMrec();
  void ShowAdMobBannerLeft();
  void ShowAdMobBannerRight();
  void ShowAdMobMrec();
  void HideAdMobBannerLeft();
  void HideAdMobBannerRight();
  void HideAdMobMrec();

  // --- Full-screen ads ---
  void InitMaxInterstitial();
  void LoadMaxInterstitial();
  void LoadAdMobInterstitial();
  void ShowAdMobInterstitial();
  void DestroyAdMobInterstitial();
  void InitMaxRewarded();
  void LoadMaxRewarded();
  void showOnlyMaxRewarded(RewardSuceeded success);
  void ShowOnlyMaxInterstitialWithRewarded(RewardFailed failed);
  void LoadAdMobRewarded();
  void ShowOnlyAdMobReward(RewardSuceeded success);
  void ShowOnlyAdMobInterstitialWithReward(RewardFailed failed);
  void DestroyAdMobRewarded();
  void LoadMaxAppOpen();
  void InitMaxAppOpen();
  void LoadAdMobAppOpen();
  void ShowAdMobAppOpen();

  // --- Rewards ---
  void OnRewardedAdReceived();
  rr::Routine GrantRewardWithDelay(float delay, RewardSuceeded success, RewardFailed failed);
  void GrantReward(const RewardSuceeded& success, const RewardFailed& failed);

  // One of the manager's own full-screen shows is between its show and its close (or its
  // display failure or throw).
  bool FullScreenInFlight() const { return fullScreenInFlight_; }

  static void Reflect(rr::TypeBuilder<AdsManager>& t);

 private:
  bool Removed() const;
  bool IsInterstitialAvailable();
  bool IsAdmobAdAvailable();
  bool RefuseWhileShowing();
  void Note(const char* what) { requests_.emplace_back(what); }
  void ShowBanner();
  void HideBanner();
  void ShowMrec();
  void HideMrec();
  void ShowInterstitialNow();
  void ShowAppOpen();

  // Revenue reports of a paid MAX impression: the analytics event, then one attribution record
  // per format (ad types: rewarded 1, interstitial 3, banner 5, MREC 10, app-open 0).
  void OnMaxFirebaseAdRevenuePaidEvent(const std::string& adUnitId, const rr::MaxSdk::AdInfo& impressionData);
  void onMaxBannerAdRevenuePaidEventSolarSDK(const std::string& adUnitId, const rr::MaxSdk::AdInfo& adInfo);
  void onMaxMrecRevenuePaidEventSolarSDK(const std::string& adUnitId, const rr::MaxSdk::AdInfo& adInfo);
  void OnMaxInterstitialRevenuePaidEventSolarSDK(const std::string& adUnitId, const rr::MaxSdk::AdInfo& adInfo);
  void OnMaxRewardedAdRevenuePaidEventSolarSDK(const std::string& adUnitId, const rr::MaxSdk::AdInfo& adInfo);
  void OnMaxAppOpenRevenuePaidEventSolarSDK(const std::string& adUnitId, const rr::MaxSdk::AdInfo& adInfo);

  // MAX handlers
  void OnMaxBannerAdLoadedEvent(std::string adUnitId, rr::MaxSdk::AdInfo adInfo);
  void OnMaxBannerAdLoadFailedEvent(std::string adUnitId, rr::MaxSdk::ErrorInfo errorInfo);
  void OnMaxBannerRevenuePaid(std::string adUnitId, rr::MaxSdk::AdInfo adInfo);
  void OnMaxMRecAdLoadedEvent(std::string adUnitId, rr::MaxSdk::AdInfo adInfo);
  void OnMaxMRecAdLoadFailedEvent(std::string adUnitId, rr::MaxSdk::ErrorInfo errorInfo);
  void OnMaxMrecRevenuePaid(std::string adUnitId, rr::MaxSdk::AdInfo adInfo);
  void OnInterstitialLoadedEvent(std::string adUnitId, rr::MaxSdk::AdInfo adInfo);
  void OnInterstitialLoadFailedEvent(std::string adUnitId, rr::MaxSdk::ErrorInfo errorInfo);
  void OnInterstitialDisplayedEvent(std::string adUnitId, rr::MaxSdk::AdInfo adInfo);
  void OnInterstitialDisplayFailedEvent(std::string adUnitId, rr::MaxSdk::ErrorInfo errorInfo,
                                        rr::MaxSdk::AdInfo adInfo);
  void OnInterstitialHiddenEvent(std::string adUnitId, rr::MaxSdk::AdInfo adInfo);
  void OnMaxInterstitialRevenuePaid(std::string adUnitId, rr::MaxSdk::AdInfo adInfo);
  void OnRewardedAdLoadedEvent(std::string adUnitId, rr::MaxSdk::AdInfo adInfo);
  void OnRewardedAdLoadFailedEvent(std::string adUnitId, rr::MaxSdk::ErrorInfo errorInfo);
  void OnRewardedAdDisplayedEvent(std::string adUnitId, rr::MaxSdk::AdInfo adInfo);
  void OnRewardedAdFailedToDisplayEvent(std::string adUnitId, rr::MaxSdk::ErrorInfo errorInfo,
                                        rr::MaxSdk::AdInfo adInfo);
  void OnRewardedAdHiddenEvent(std::string adUnitId, rr::MaxSdk::AdInfo adInfo);
  void OnRewardedAdReceivedRewardEvent(std::string adUnitId, rr::MaxSdk::Reward reward, rr::MaxSdk::AdInfo adInfo);
  void OnMaxRewardedRevenuePaid(std::string adUnitId, rr::MaxSdk::AdInfo adInfo);
  void OnAppOpenDisplayedEvent(std::string adUnitId, rr::MaxSdk::AdInfo adInfo);
  void OnAppOpenHiddenEvent(std::string adUnitId, rr::MaxSdk::AdInfo adInfo);
  void OnMaxAppOpenRevenuePaid(std::string adUnitId, rr::MaxSdk::AdInfo adInfo);
  void OnAppOpenShowEnded();
  void OnAdMobAppOpenOpened();
  void OnAdMobAppOpenClosed();
  void OnAdMobAppOpenFailed(rr::AdError error);
  void OnAdMobInterstitialClosed();
  void OnAdMobRewardedClosed();
  void OnAdMobRewardedFailed(rr::AdError error);
  // AdMob view handlers
  void OnBannerLeftLoaded();
  void OnBannerLeftFailed(rr::LoadAdError error);
  void OnBannerRightLoaded();
  void OnBannerRightFailed(rr::LoadAdError error);
  void OnMrecLoaded();
  void OnMrecFailed(rr::LoadAdError error);

  bool isAdShowing_ = false;
  // The MAX banner and MREC exist (a hide before that would be a call about nothing).
  bool maxBannerCreated_ = false, maxMrecCreated_ = false;
  bool fullScreenInFlight_ = false;
  std::vector<std::string> requests_;
};
