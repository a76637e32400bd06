// An AdMob interstitial ad: loaded by the static Load, then shown once.
#pragma once

#include "platform/ads/FullScreenAd.hpp"

namespace rr {

class InterstitialAd : public FullScreenAd {
 public:
  using LoadDone = std::function<void(std::shared_ptr<InterstitialAd>, std::optional<LoadAdError>)>;
  // `done` runs later with the ad, or null with the error (or null with neither).
  static void Load(const std::string& adUnitId, const AdRequest& request, LoadDone done);
  void Show();

 private:
  explicit InterstitialAd(std::string adUnitId) : FullScreenAd("interstitial", std::move(adUnitId)) {}
};

}  // namespace rr
