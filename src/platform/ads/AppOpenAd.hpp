// An AdMob appOpen ad: loaded by the static Load, then shown once.
#pragma once

#include "platform/ads/FullScreenAd.hpp"

namespace rr {

class AppOpenAd : public FullScreenAd {
 public:
  using LoadDone = std::function<void(std::shared_ptr<AppOpenAd>, std::optional<LoadAdError>)>;
  // `done` runs later with the ad, or null with the error (or null with neither).
  static void Load(const std::string& adUnitId, const AdRequest& request, LoadDone done);
  void Show();

 private:
  explicit AppOpenAd(std::string adUnitId) : FullScreenAd("appOpen", std::move(adUnitId)) {}
};

}  // namespace rr
