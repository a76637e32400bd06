// The ad manager: the one live owner of every advertisement, reached through `Instance`, which
// reads null until the start scene's manager object is switched on. Callers test it first and
// skip their ad step when it is missing. The facade operations below are those the gameplay
// scene calls; the networks, formats and their gates come with the ad manager itself.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/TypeRegistry.hpp"

#include <string>
#include <vector>

class AdsManager : public rr::Component {
 public:
  static inline rr::Ref<AdsManager> Instance;

  void OnCreate() override;
  void OnDestroy() override;

  void ShowMrecWithFallback();
  void HideMrecWithFallback();
  void ShowInterstitialWithFallback_WithLoading();

  // What the facade was asked for so far, in order: "mrec", "hide mrec", "interstitial".
  const std::vector<std::string>& Requests() const { return requests_; }
  // How many times it was asked for that.
  int Requested(const std::string& what) const;

  static void Reflect(rr::TypeBuilder<AdsManager>& t);

 private:
  std::vector<std::string> requests_;
};
