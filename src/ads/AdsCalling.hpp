// Shortcuts to the ad facade for buttons, animation events and scripts; each does nothing
// without a manager. showRewarded answers through two methods that only log the outcome.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/TypeRegistry.hpp"

class AdsCalling : public rr::Component {
 public:
  void showBanner();
  void hideBanner();
  void showMrec();
  void hideMrec();
  void showInterstitialWithLoading();
  void showInterstitialWithoutLoading();
  void showAppOpen();
  void showRewarded();
  void rewardGrantedOnSucceeded();
  void rewardGrantedOnFailed();

  static void Reflect(rr::TypeBuilder<AdsCalling>& t);
};
