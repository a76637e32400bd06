/*
 * Drives a rewarded-ad offer and its outcome, besides asking for the banner. CoinsReward_Ads hands
 * the ad manager two callbacks: delayCoinsReward leads through a timed step to GetReward, which
 * pays and saves, while FailAd puts up a message that HideMessage takes down. The loading panel
 * and the manager's MREC are shared between these steps, so whatever one step shows, a later one
 * has to hide.
 */
#include "ads/AdsVossel.hpp"

#include "ads/AdsManager.hpp"
#include "audio/clickManager.hpp"
#include "core/SaturatingAdd.hpp"
#include "core/SavedProgress.hpp"
#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/ui/Text.hpp"
#include "platform/services/ProgressionAnalytics.hpp"

#include <string>

void AdsVossel::OnStart() {
  rr::ProgressionAnalytics::Initialize();
  if (AdsManager::Instance) AdsManager::Instance->ShowBannerWithFallback();
}

void AdsVossel::AdsCheck() {
  if (AdsManager::Instance) AdsManager::Instance->ShowBannerWithFallback();
}

void AdsVossel::CoinsReward_Ads() {
  if (!AdsManager::Instance) return;
  // The MREC goes up before the rewarded ad is requested, and both outcomes take it down again:
  // GetReward after paying, FailAd at once.
  AdsManager::Instance->ShowMrecWithFallback();
  AdsManager::Instance->ShowRewardedWithFallback({this, &AdsVossel::delayCoinsReward}, {this, &AdsVossel::FailAd});
}

void AdsVossel::delayCoinsReward() {
  // One payment per reward: a second notice while the first is pending pays nothing more.
  if (IsScheduled("GetReward")) return;
  if (loadingPanel) loadingPanel->SetActive(true);
  // The guard above looks for this same string, so the two must change together or a second notice
  // could schedule another payment.
  Schedule("GetReward", kRewardDelaySeconds);
}

void AdsVossel::GetReward() {
  // A missing entry counts as 0, so the first reward stores 500, and a stored 1200 becomes 1700.
  const int32_t total = SaturatingAdd(SavedProgress::GetInt("totalCash", 0), kRewardCoins);
  SavedProgress::SetInt("totalCash", total);
  if (coinsText) coinsText->text = std::to_string(total);
  if (AdsManager::Instance) AdsManager::Instance->HideMrecWithFallback();
  if (loadingPanel) loadingPanel->SetActive(false);
}

void AdsVossel::FailAd() {
  if (adsnotavail) adsnotavail->SetActive(true);
  if (AdsManager::Instance) AdsManager::Instance->HideMrecWithFallback();
  // The earlier hide must be stopped first, or it would cut the new message short: with failures
  // at 0 s and 1.5 s the message now goes at 3.5 s, not at 2 s.
  StopRoutine(hideRoutine);
  hideRoutine = StartRoutine(HideMessage());
}

rr::Routine AdsVossel::HideMessage() {
  co_await rr::Wait(2.0);
  if (adsnotavail) adsnotavail->SetActive(false);
  hideRoutine = {};
}

void AdsVossel::LoadingIntersitialAds() {
  if (loadingPanel) loadingPanel->SetActive(true);
  Schedule("Some_delay", 2.0f);
}

void AdsVossel::Some_delay() {
  if (loadingPanel) loadingPanel->SetActive(false);
}

void AdsVossel::click_Sound() {
  if (clickManager* c = clickManager::instance.Get()) c->Click_Sound();
}

void AdsVossel::some_DelayAds() { Schedule("showBanner", 1.0f); }

void AdsVossel::showBanner() {}

void AdsVossel::Reflect(rr::TypeBuilder<AdsVossel>& t) {
  t.Field("adsnotavail", &AdsVossel::adsnotavail)
      .Field("coinsText", &AdsVossel::coinsText)
      .Field("loadingPanel", &AdsVossel::loadingPanel)
      .Op("AdsCheck", &AdsVossel::AdsCheck)
      .Op("LoadingIntersitialAds", &AdsVossel::LoadingIntersitialAds)
      .Op("FailAd", &AdsVossel::FailAd)
      .Op("CoinsReward_Ads", &AdsVossel::CoinsReward_Ads)
      .Op("click_Sound", &AdsVossel::click_Sound)
      .Op("some_DelayAds", &AdsVossel::some_DelayAds)
      .Op("delayCoinsReward", &AdsVossel::delayCoinsReward)
      .Op("GetReward", &AdsVossel::GetReward)
      .Op("Some_delay", &AdsVossel::Some_delay)
      .Op("showBanner", &AdsVossel::showBanner);
}
