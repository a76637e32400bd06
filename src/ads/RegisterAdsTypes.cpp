/*
 * Adds this subsystem's component classes to the shared type registry, each under a string equal
 * to its class name. A new component needs its own line here, and its header included above.
 */
#include "ads/RegisterAdsTypes.hpp"

#include "ads/AdsCalling.hpp"
#include "ads/AdsManager.hpp"
#include "ads/AdsVossel.hpp"
#include "ads/FirebaseInit.hpp"
#include "ads/InitSolarEngineSdk.hpp"
#include "ads/InternetCheck.hpp"
#include "ads/LoadingAD.hpp"
#include "ads/consentGDPR.hpp"
#include "platform/engine/core/TypeRegistry.hpp"

void RegisterAdsTypes() {
  auto& r = rr::TypeRegistry::Instance();
  r.Add<AdsManager>("AdsManager");
  r.Add<AdsCalling>("AdsCalling");
  r.Add<LoadingAD>("LoadingAD");
  r.Add<InternetCheck>("InternetCheck");
  r.Add<consentGDPR>("consentGDPR");
  r.Add<FirebaseInit>("FirebaseInit");
  r.Add<InitSolarEngineSdk>("InitSolarEngineSdk");
  r.Add<AdsVossel>("AdsVossel");
}
