/*
 * Gives the shared FullScreenAd load and show their interstitial form, with typed results.
 */
#include "platform/ads/InterstitialAd.hpp"

namespace rr {

void InterstitialAd::Load(const std::string& adUnitId, const AdRequest&, LoadDone done) {
  LoadInto(
      "interstitial", adUnitId, [adUnitId] { return std::shared_ptr<FullScreenAd>(new InterstitialAd(adUnitId)); },
      [done = std::move(done)](std::shared_ptr<FullScreenAd> ad, std::optional<LoadAdError> error) {
        // The static cast holds because the factory above makes only InterstitialAd; null stays
        // null.
        done(std::static_pointer_cast<InterstitialAd>(std::move(ad)), std::move(error));
      });
}

void InterstitialAd::Show() { ShowWith("Show", nullptr); }

}  // namespace rr
