#include "ads/AdsManager.hpp"

#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/core/World.hpp"

#include <algorithm>

void AdsManager::OnCreate() {
  // One manager for the whole run: a second one removes itself.
  if (Instance && Instance != this) {
    rr::World::Current().Destroy(&Owner());
    return;
  }
  Instance = this;
  Owner().KeepAcrossScenes();
}

void AdsManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

// The networks and formats come with the ad manager itself; until then each request is only
// noted, so that what the game asked for can be checked.
void AdsManager::ShowMrecWithFallback() { requests_.emplace_back("mrec"); }

void AdsManager::HideMrecWithFallback() { requests_.emplace_back("hide mrec"); }

void AdsManager::ShowInterstitialWithFallback_WithLoading() { requests_.emplace_back("interstitial"); }

int AdsManager::Requested(const std::string& what) const {
  return static_cast<int>(std::count(requests_.begin(), requests_.end(), what));
}

void AdsManager::Reflect(rr::TypeBuilder<AdsManager>& t) {
  t.Op("ShowMrecWithFallback", &AdsManager::ShowMrecWithFallback)
      .Op("HideMrecWithFallback", &AdsManager::HideMrecWithFallback)
      .Op("ShowInterstitialWithFallback_WithLoading", &AdsManager::ShowInterstitialWithFallback_WithLoading);
}
