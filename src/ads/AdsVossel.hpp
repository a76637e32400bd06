// The ad panel of a menu screen: shows the banner when the screen starts, offers +500 coins
// for a rewarded ad and shows its own ad-not-available message when the ad is not granted.
// After the reward its loading panel covers the screen for 3.5 s (taking every tap, so the
// player cannot leave before the coins are paid), then the coins are added.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/time/Routine.hpp"

namespace rr {
class Text;
}

class AdsVossel : public rr::Component {
 public:
  rr::Ref<rr::SceneObject> adsnotavail;
  rr::RoutineId hideRoutine;
  rr::Ref<rr::Text> coinsText;
  rr::Ref<rr::SceneObject> loadingPanel;

  static constexpr int kRewardCoins = 500;
  static constexpr float kRewardDelaySeconds = 3.5f;

  rr::SceneObject* LoadingPanel() const { return loadingPanel.Get(); }

  void OnStart() override;

  void AdsCheck();
  void LoadingIntersitialAds();
  void FailAd();
  void CoinsReward_Ads();
  void click_Sound();
  void some_DelayAds();
  // Scheduled steps.
  void delayCoinsReward();
  void GetReward();
  void Some_delay();
  void showBanner();

  static void Reflect(rr::TypeBuilder<AdsVossel>& t);

 private:
  rr::Routine HideMessage();
};
