/*
 * Passes calls on to the AdsManager reached through its static Instance and keeps no state.
 * Instance is looked up afresh on every call, so a manager that appears or goes between two calls
 * needs no rewiring here. Refusals, the cooldown and the choice of network are decided in the
 * manager.
 */
#include "ads/AdsCalling.hpp"

#include "ads/AdsManager.hpp"
#include "platform/engine/core/Log.hpp"

void AdsCalling::showBanner() {
  if (AdsManager::Instance) AdsManager::Instance->ShowBannerWithFallback();
}
void AdsCalling::hideBanner() {
  if (AdsManager::Instance) AdsManager::Instance->HideBannerWithFallback();
}
void AdsCalling::showMrec() {
  if (AdsManager::Instance) AdsManager::Instance->ShowMrecWithFallback();
}
void AdsCalling::hideMrec() {
  if (AdsManager::Instance) AdsManager::Instance->HideMrecWithFallback();
}
void AdsCalling::showInterstitialWithLoading() {
  if (AdsManager::Instance) AdsManager::Instance->ShowInterstitialWithFallback_WithLoading();
}
void AdsCalling::showInterstitialWithoutLoading() {
  if (AdsManager::Instance) AdsManager::Instance->ShowInterstitialWithFallback_WithoutLoading();
}
void AdsCalling::showAppOpen() {
  if (AdsManager::Instance) AdsManager::Instance->ShowAppOpenWithFallback();
}
// At most one of the two methods answers a request: a rewarded ad answers through the first, an
// interstitial standing in for one through the second. When no ad is ready, neither runs.
void AdsCalling::showRewarded() {
  if (!AdsManager::Instance) return;
  AdsManager::Instance->ShowRewardedWithFallback({this, &AdsCalling::rewardGrantedOnSucceeded},
                                                 {this, &AdsCalling::rewardGrantedOnFailed});
}
void AdsCalling::rewardGrantedOnSucceeded() { rr::Log::Info("RewardGrantedOnSucceeded"); }
void AdsCalling::rewardGrantedOnFailed() { rr::Log::Info("RewardGrantedOnFailed"); }

void AdsCalling::Reflect(rr::TypeBuilder<AdsCalling>& t) {
  t.Op("showBanner", &AdsCalling::showBanner)
      .Op("hideBanner", &AdsCalling::hideBanner)
      .Op("showMrec", &AdsCalling::showMrec)
      .Op("hideMrec", &AdsCalling::hideMrec)
      .Op("showInterstitialWithLoading", &AdsCalling::showInterstitialWithLoading)
      .Op("showInterstitialWithoutLoading", &AdsCalling::showInterstitialWithoutLoading)
      .Op("showAppOpen", &AdsCalling::showAppOpen)
      .Op("showRewarded", &AdsCalling::showRewarded)
      .Op("rewardGrantedOnSucceeded", &AdsCalling::rewardGrantedOnSucceeded)
      .Op("rewardGrantedOnFailed", &AdsCalling::rewardGrantedOnFailed);
}
