#include "ads/RegisterAdsTypes.hpp"

#include "ads/AdsManager.hpp"
#include "ads/InternetCheck.hpp"
#include "platform/engine/core/TypeRegistry.hpp"

void RegisterAdsTypes() {
  auto& r = rr::TypeRegistry::Instance();
  r.Add<AdsManager>("AdsManager");
  r.Add<InternetCheck>("InternetCheck");
}
