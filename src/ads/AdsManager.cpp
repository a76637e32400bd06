#include "ads/AdsManager.hpp"

#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/core/World.hpp"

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

void AdsManager::ShowMrecWithFallback() {
  // Built with the ad manager.
}

void AdsManager::HideMrecWithFallback() {
  // Built with the ad manager.
}

void AdsManager::ShowInterstitialWithFallback_WithLoading() {
  // Built with the ad manager.
}

void AdsManager::Reflect(rr::TypeBuilder<AdsManager>& t) {
  t.Op("ShowMrecWithFallback", &AdsManager::ShowMrecWithFallback)
      .Op("HideMrecWithFallback", &AdsManager::HideMrecWithFallback)
      .Op("ShowInterstitialWithFallback_WithLoading", &AdsManager::ShowInterstitialWithFallback_WithLoading);
}
