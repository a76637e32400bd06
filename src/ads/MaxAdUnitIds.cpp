/*
 * Registers the five ad unit id strings with the record builder, each under its member's own name.
 */
#include "ads/MaxAdUnitIds.hpp"

void MaxAdUnitIds::Reflect(rr::RecordBuilder<MaxAdUnitIds>& r) {
  r.Field("MaxBannerId", &MaxAdUnitIds::MaxBannerId)
      .Field("MaxMrecId", &MaxAdUnitIds::MaxMrecId)
      .Field("MaxRewardedId", &MaxAdUnitIds::MaxRewardedId)
      .Field("MaxAppOpenId", &MaxAdUnitIds::MaxAppOpenId)
      .Field("MaxInterstitialId", &MaxAdUnitIds::MaxInterstitialId);
}
