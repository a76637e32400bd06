// Stand-in for the AdMob SDK: initialisation with a completion handler, and the value types of
// its ads (positions, sizes, requests, errors, response information, paid values and rewards).
// The ads themselves are BannerView, InterstitialAd, RewardedAd and AppOpenAd. Handlers run
// later, through the SdkQueue on the main thread.
#pragma once

#include "platform/engine/core/TypeRegistry.hpp"

#include <functional>
#include <string>
#include <string_view>

namespace rr {

enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center, CenterLeft, CenterRight };

struct AdSize {
  int width = 320, height = 50;
  static AdSize Banner() { return {320, 50}; }
  static AdSize MediumRectangle() { return {300, 250}; }
};

// An empty request: the game passes no keywords or extras.
struct AdRequest {};

struct AdError {
  int code = 0;
  std::string message;
  std::string GetMessage() const { return message; }
  std::string ToString() const;
};
using LoadAdError = AdError;

struct ResponseInfo {
  std::string adapter;
  std::string responseId;
  std::string ToString() const;
};

struct AdValue {
  long long Value = 0;  // micros of the currency, as the SDK reports it
  std::string CurrencyCode = "USD";
};

struct AdReward {
  double Amount = 1;
  std::string Type = "coins";
};

struct InitializationStatus {};

class AdMobSdk {
 public:
  static void Initialize(std::function<void(InitializationStatus)> onDone);
  static bool IsInitialized();
  static const char* PositionName(AdPosition p);
  static bool ParsePosition(std::string_view name, AdPosition& out);
};

void ReflectEnum(EnumBuilder<AdPosition>& e);

}  // namespace rr
