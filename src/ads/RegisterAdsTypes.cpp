#include "ads/RegisterAdsTypes.hpp"

#include "ads/AdsCalling.hpp"
#include "ads/AdsManager.hpp"
#include "ads/InternetCheck.hpp"
#include "ads/LoadingAD.hpp"
#include "platform/engine/core/TypeRegistry.hpp"

void RegisterAdsTypes() {
  auto& r = rr::TypeRegistry::Instance();
  r.Add<AdsManager>("AdsManager");
  r.Add<AdsCalling>("AdsCalling");
  r.Add<LoadingAD>("LoadingAD");
  r.Add<InternetCheck>("InternetCheck");
}
