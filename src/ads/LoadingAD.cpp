#include "ads/LoadingAD.hpp"

#include "ads/AdsManager.hpp"
#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/time/Clock.hpp"
#include "platform/engine/ui/Image.hpp"
#include "platform/engine/ui/Text.hpp"

#include <algorithm>

void LoadingAD::OnEnable() {
  if (loadingText) loadingText->text = "Loading Advertisement ... !!!";
  StartFlow();
}

// A run stopped by switching the overlay off must not keep the next switch-on from starting.
void LoadingAD::OnDisable() { routine = {}; }

void LoadingAD::StartFlow() {
  if (routine) return;
  routine = StartRoutine(Run());
}

rr::Routine LoadingAD::Run() {
  const float duration = adsManager ? adsManager->loadingTime : 0.0f;
  if (fillBar) fillBar->fillAmount = 0;
  float t = 0;
  // A duration of 0 or less shows the ad at once; the bar never goes past full.
  while (t < duration) {
    co_await rr::NextFrame();
    t += rr::Clock::UnscaledDelta();
    if (fillBar) fillBar->fillAmount = std::min(1.0f, t / duration);
  }
  if (adsManager) adsManager->ShowInterstitialWithFallback_WithoutLoading();
  if (loadingText) loadingText->text = "Back To Game ... !!!";
  co_await rr::WaitRealtime(0.5);
  routine = {};
  Owner().SetActive(false);
}

void LoadingAD::Reflect(rr::TypeBuilder<LoadingAD>& t) {
  t.Field("adsManager", &LoadingAD::adsManager)
      .Field("fillBar", &LoadingAD::fillBar)
      .Field("loadingText", &LoadingAD::loadingText)
      .Op("StartFlow", &LoadingAD::StartFlow);
}
