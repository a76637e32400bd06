// What the AdMob interstitial, rewarded and app-open ads share: the handlers a loaded ad
// raises, whether it can still be shown (a show uses it up at once), and Destroy, after which
// its pending notices are dropped. A notice holds the ad while its handlers run, so a handler
// may let go of the ad (a reload) safely.
#pragma once

#include "platform/ads/AdMobSdk.hpp"
#include "platform/engine/core/Event.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace rr {

class FullScreenAd : public std::enable_shared_from_this<FullScreenAd> {
 public:
  virtual ~FullScreenAd() = default;
  FullScreenAd(const FullScreenAd&) = delete;
  FullScreenAd& operator=(const FullScreenAd&) = delete;

  bool CanShowAd() const;
  void Destroy();
  ResponseInfo GetResponseInfo() const;
  const std::string& AdUnitId() const { return adUnitId_; }

  Event<AdValue> OnAdPaid;
  Event<> OnAdImpressionRecorded, OnAdClicked, OnAdFullScreenContentOpened, OnAdFullScreenContentClosed;
  Event<AdError> OnAdFullScreenContentFailed;

 protected:
  FullScreenAd(std::string format, std::string adUnitId) : format_(std::move(format)), adUnitId_(std::move(adUnitId)) {}
  // Loads an ad of this format; `done` gets the ad, or null with the error (or null with none,
  // when scripted).
  static void LoadInto(const std::string& format, const std::string& adUnitId,
                       std::function<std::shared_ptr<FullScreenAd>()> make,
                       std::function<void(std::shared_ptr<FullScreenAd>, std::optional<LoadAdError>)> done);
  // Shows the ad; `reward` gets the reward notices of a rewarded ad.
  void ShowWith(const char* call, std::function<void(AdReward)> reward);

 private:
  std::string format_, adUnitId_;
  bool used_ = false, destroyed_ = false;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace rr
