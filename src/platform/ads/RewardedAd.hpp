// An AdMob rewarded ad: loaded by the static Load, then shown once.
#pragma once

#include "platform/ads/FullScreenAd.hpp"

namespace rr {

class RewardedAd : public FullScreenAd {
 public:
  using LoadDone = std::function<void(std::shared_ptr<RewardedAd>, std::optional<LoadAdError>)>;
  // `done` runs later with the ad, or null with the error (or null with neither).
  static void Load(const std::string& adUnitId, const AdRequest& request, LoadDone done);
  // `onReward` gets each reward notice.
  void Show(std::function<void(AdReward)> onReward);

 private:
  explicit RewardedAd(std::string adUnitId) : FullScreenAd("rewarded", std::move(adUnitId)) {}
};

}  // namespace rr
