/*
 * Passes the level straight through to the saved store and hides the ad only while both an ad
 * manager and the flag are set.
 */
#include "menus/GlobalValues.hpp"

#include "ads/AdsManager.hpp"
#include "core/SavedProgress.hpp"

int GlobalValues::Level() { return SavedProgress::GetInt("Level", 0); }

void GlobalValues::Level(int value) { SavedProgress::SetInt("Level", value); }

void GlobalValues::HideBannerMR() {
  if (AdsManager::Instance && HideBanner) AdsManager::Instance->HideMrecWithFallback();
}

void GlobalValues::OnCreate() { instance = this; }

void GlobalValues::OnDestroy() {
  // A newer instance may hold the slot by now, so only the current holder empties it.
  if (instance == this) instance = nullptr;
}

void GlobalValues::Reflect(rr::TypeBuilder<GlobalValues>&) {}
