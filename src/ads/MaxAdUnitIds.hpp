// The MAX ad unit ids per format (scene data).
#pragma once

#include "platform/engine/core/TypeRegistry.hpp"

#include <string>

struct MaxAdUnitIds {
  std::string MaxBannerId, MaxMrecId, MaxRewardedId, MaxAppOpenId, MaxInterstitialId;
  static void Reflect(rr::RecordBuilder<MaxAdUnitIds>& r);
};
