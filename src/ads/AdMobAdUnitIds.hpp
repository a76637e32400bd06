// The AdMob ad unit ids per slot (scene data).
#pragma once

#include "platform/engine/core/TypeRegistry.hpp"

#include <string>

struct AdMobAdUnitIds {
  std::string AdmobBannerLeftId, AdmobBannerRightId, AdmobMrecId, AdmobRewardedId, AdmobAppOpenId, AdmobInterstitialId;
  static void Reflect(rr::RecordBuilder<AdMobAdUnitIds>& r);
};
