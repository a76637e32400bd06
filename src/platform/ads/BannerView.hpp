// An AdMob banner view (a banner strip or, at the medium-rectangle size, an MREC): created at a
// position, loaded on request, shown and hidden. Its handlers run later through the SdkQueue;
// once the view is destroyed (or freed) its pending notices are dropped. Views are held by
// shared_ptr; a notice holds its view while the handlers run.
#pragma once

#include "platform/ads/AdMobSdk.hpp"
#include "platform/engine/core/Event.hpp"

#include <memory>
#include <string>
#include <vector>

namespace rr {

class BannerView : public std::enable_shared_from_this<BannerView> {
 public:
  BannerView(std::string adUnitId, AdSize size, AdPosition position);
  ~BannerView();
  BannerView(const BannerView&) = delete;
  BannerView& operator=(const BannerView&) = delete;

  void LoadAd(const AdRequest& request);
  void Show();
  void Hide();
  void SetPosition(AdPosition position);
  void Destroy();
  ResponseInfo GetResponseInfo() const;

  Event<> OnBannerAdLoaded;
  Event<LoadAdError> OnBannerAdLoadFailed;
  Event<AdValue> OnAdPaid;

  const std::string& AdUnitId() const { return adUnitId_; }
  AdSize Size() const { return size_; }
  AdPosition Position() const { return position_; }
  bool Visible() const { return visible_ && !destroyed_; }
  bool Loaded() const { return loaded_; }
  bool Destroyed() const { return destroyed_; }
  std::string Format() const { return size_.height > 50 ? "mrec" : "banner"; }

  // Every view not yet freed, in creation order (the overlay draws them).
  static const std::vector<BannerView*>& Live();

 private:
  void Call(const char* name, std::vector<std::string> args = {});
  std::string adUnitId_;
  AdSize size_;
  AdPosition position_;
  bool visible_ = true, loaded_ = false, destroyed_ = false;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace rr
