/*
 * Registers the six AdMob unit id strings by name for the scene data; the text here must keep
 * matching the names that data uses.
 */
#include "ads/AdMobAdUnitIds.hpp"

void AdMobAdUnitIds::Reflect(rr::RecordBuilder<AdMobAdUnitIds>& r) {
  r.Field("AdmobBannerLeftId", &AdMobAdUnitIds::AdmobBannerLeftId)
      .Field("AdmobBannerRightId", &AdMobAdUnitIds::AdmobBannerRightId)
      .Field("AdmobMrecId", &AdMobAdUnitIds::AdmobMrecId)
      .Field("AdmobRewardedId", &AdMobAdUnitIds::AdmobRewardedId)
      .Field("AdmobAppOpenId", &AdMobAdUnitIds::AdmobAppOpenId)
      .Field("AdmobInterstitialId", &AdMobAdUnitIds::AdmobInterstitialId);
}
