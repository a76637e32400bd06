/*
 * Gives the shared FullScreenAd load and show their rewarded form, passing the caller's reward
 * callback through.
 */
#include "platform/ads/RewardedAd.hpp"

namespace rr {

void RewardedAd::Load(const std::string& adUnitId, const AdRequest&, LoadDone done) {
  LoadInto(
      "rewarded", adUnitId, [adUnitId] { return std::shared_ptr<FullScreenAd>(new RewardedAd(adUnitId)); },
      [done = std::move(done)](std::shared_ptr<FullScreenAd> ad, std::optional<LoadAdError> error) {
        // The static cast holds because the factory above makes only RewardedAd; null stays null.
        done(std::static_pointer_cast<RewardedAd>(std::move(ad)), std::move(error));
      });
}

void RewardedAd::Show(std::function<void(AdReward)> onReward) { ShowWith("Show", std::move(onReward)); }

}  // namespace rr
