// The ad manager: the one live owner of every advertisement, reached through `Instance`, which
// reads null until the start scene's manager object is switched on. Callers test it first and
// skip their ad step when it is missing. The facade operations below are those the gameplay
// scene calls; the networks, formats and their gates come with the ad manager itself.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/TypeRegistry.hpp"

class AdsManager : public rr::Component {
 public:
  static inline rr::Ref<AdsManager> Instance;

  void OnCreate() override;
  void OnDestroy() override;

  void ShowMrecWithFallback();
  void HideMrecWithFallback();
  void ShowInterstitialWithFallback_WithLoading();

  static void Reflect(rr::TypeBuilder<AdsManager>& t);
};
