/*
 * Hands app-open loading and showing to FullScreenAd, then casts the loaded ad back to its own
 * type for the caller.
 */
#include "platform/ads/AppOpenAd.hpp"

namespace rr {

void AppOpenAd::Load(const std::string& adUnitId, const AdRequest&, LoadDone done) {
  // Uses new because std::make_shared cannot reach the private constructor.
  LoadInto(
      "appOpen", adUnitId, [adUnitId] { return std::shared_ptr<FullScreenAd>(new AppOpenAd(adUnitId)); },
      [done = std::move(done)](std::shared_ptr<FullScreenAd> ad, std::optional<LoadAdError> error) {
        done(std::static_pointer_cast<AppOpenAd>(std::move(ad)), std::move(error));
      });
}

void AppOpenAd::Show() { ShowWith("Show", nullptr); }

}  // namespace rr
