// Stand-in for the MAX mediation SDK: initialisation, one banner and one MREC per ad unit id
// (created, then loaded by the SDK itself), and interstitial, rewarded and app-open ads loaded
// on request. Every notification comes later through the SdkQueue on the main thread; what a
// load returns, how long it takes and which calls throw come from the ads configuration.
// A full-screen show consumes the ad at once.
#pragma once

#include "platform/engine/core/Statics.hpp"
#include "platform/engine/core/TypeRegistry.hpp"

#include <string>
#include <string_view>

namespace rr {

class MaxSdk {
 public:
  struct AdInfo {
    std::string adUnitIdentifier, adFormat, networkName, placement;
    double revenue = 0.0;
  };
  struct ErrorInfo {
    int code = 0;
    std::string message;
  };
  struct Reward {
    std::string label = "coins";
    int amount = 1;
  };
  struct SdkConfiguration {
    bool isSuccessfullyInitialized = true;
  };
  enum class BannerPosition {
    TopLeft,
    TopCenter,
    TopRight,
    Centered,
    CenterLeft,
    CenterRight,
    BottomLeft,
    BottomCenter,
    BottomRight
  };
  using AdViewPosition = BannerPosition;

  struct AdViewEvents {
    StaticEvent<std::string, AdInfo> OnAdLoadedEvent;
    StaticEvent<std::string, ErrorInfo> OnAdLoadFailedEvent;
    StaticEvent<std::string, AdInfo> OnAdClickedEvent, OnAdRevenuePaidEvent, OnAdExpandedEvent, OnAdCollapsedEvent;
  };
  struct FullScreenEvents {
    StaticEvent<std::string, AdInfo> OnAdLoadedEvent;
    StaticEvent<std::string, ErrorInfo> OnAdLoadFailedEvent;
    StaticEvent<std::string, AdInfo> OnAdDisplayedEvent, OnAdClickedEvent, OnAdHiddenEvent, OnAdRevenuePaidEvent;
    StaticEvent<std::string, ErrorInfo, AdInfo> OnAdDisplayFailedEvent;
    StaticEvent<std::string, Reward, AdInfo> OnAdReceivedRewardEvent;  // rewarded ads only
  };

  static inline StaticEvent<SdkConfiguration> OnSdkInitializedEvent;
  static inline AdViewEvents Banner, MRec;
  static inline FullScreenEvents Interstitial, Rewarded, AppOpen;

  static void InitializeSdk();
  static bool IsInitialized();

  static void CreateBanner(const std::string& adUnitId, BannerPosition position);
  static void SetBannerPlacement(const std::string& adUnitId, const std::string& placement);
  static void ShowBanner(const std::string& adUnitId);
  static void HideBanner(const std::string& adUnitId);
  static void DestroyBanner(const std::string& adUnitId);

  static void CreateMRec(const std::string& adUnitId, AdViewPosition position);
  static void SetMRecPlacement(const std::string& adUnitId, const std::string& placement);
  static void ShowMRec(const std::string& adUnitId);
  static void HideMRec(const std::string& adUnitId);

  static void LoadInterstitial(const std::string& adUnitId);
  static bool IsInterstitialReady(const std::string& adUnitId);
  static void ShowInterstitial(const std::string& adUnitId, const std::string& placement = {});

  static void LoadRewardedAd(const std::string& adUnitId);
  static bool IsRewardedAdReady(const std::string& adUnitId);
  static void ShowRewardedAd(const std::string& adUnitId, const std::string& placement = {});

  static void LoadAppOpenAd(const std::string& adUnitId);
  static bool IsAppOpenAdReady(const std::string& adUnitId);
  static void ShowAppOpenAd(const std::string& adUnitId);

  // What the overlay draws: each created banner and MREC, visible or not.
  struct AdView {
    std::string adUnitId, format, network;
    BannerPosition position = BannerPosition::TopCenter;
    bool loaded = false, visible = false;
  };
  static std::vector<AdView> AdViews();

  static const char* PositionName(BannerPosition p);
  static bool ParsePosition(std::string_view name, BannerPosition& out);
};

void ReflectEnum(EnumBuilder<MaxSdk::BannerPosition>& e);

}  // namespace rr
