// The menu's ad panel: +500 coins 3.5 s after the rewarded ad's success, once however often
// it is asked for in a frame; its own message for 2 s when the ad is not granted.
#include "AdsRig.hpp"
#include "ads/AdsVossel.hpp"
#include "core/SavedProgress.hpp"
#include "platform/ads/SdkOverlay.hpp"
#include "platform/engine/ui/Text.hpp"

#include <gmock/gmock.h>

namespace {

// These tests drive the menu panel with a live manager and check the saved coins, the panels and
// the MREC as simulated time passes. VosselRig wires the panel's fields before the first frame,
// starts the balance at 100 and advances until ads are ready. Delays are checked from both sides,
// just before and just after they are due, and the waits for an ad to end are capped at 600
// frames, or 12 s.
struct VosselRig {
  explicit VosselRig(const std::string& json = "{}") : rig(json) {
    SavedProgress::SetInt("totalCash", 100);
    rig.Manager();
    rr::SceneObject* panel = rig.t.Create("AdsPanel");
    vossel = panel->AddComponent<AdsVossel>();
    coins = rig.t.Create("Coins", panel)->AddComponent<rr::Text>();
    loading = rig.t.Create("Loading", panel);
    loading->SetActive(false);
    message = rig.t.Create("AdNotAvailable", panel);
    message->SetActive(false);
    vossel->coinsText = coins;
    vossel->loadingPanel = loading;
    vossel->adsnotavail = message;
    rig.t.Advance(4);  // every format loaded
  }
  bool MrecShown() {
    // The overlay's objects are brought up to date first; otherwise the answer could be that of an
    // earlier frame.
    rr::SdkOverlay::Of(rig.t.world()).Sync();
    rr::SceneObject* m = rig.t.Find("AdSdk/MaxMrec");
    return m && m->ActiveSelf();
  }
  AdsRig rig;
  AdsVossel* vossel = nullptr;
  rr::Text* coins = nullptr;
  rr::SceneObject* loading = nullptr;
  rr::SceneObject* message = nullptr;
};

TEST(AdsVossel, TheCoinsArePaidOnce3Point5SecondsAfterTheReward) {
  for (int calls : {1, 2}) {
    SCOPED_TRACE(calls);
    VosselRig r;
    for (int i = 0; i < calls; ++i) r.vossel->CoinsReward_Ads();
    r.rig.t.Step(2);
    EXPECT_TRUE(r.MrecShown());
    // The reward comes as the ad closes (after 5 s headless): the loading panel goes up.
    int frames = 0;
    while (!r.loading->ActiveSelf() && frames < 600) {
      r.rig.t.Step(1);
      ++frames;
    }
    ASSERT_TRUE(r.loading->ActiveSelf());
    // 3.4 s and then 0.2 s more put one check on each side of the 3.5 s delay.
    r.rig.t.Advance(3.4);
    EXPECT_EQ(SavedProgress::GetInt("totalCash"), 100);
    EXPECT_TRUE(r.loading->ActiveSelf());
    r.rig.t.Advance(0.2);
    EXPECT_EQ(SavedProgress::GetInt("totalCash"), 600);
    EXPECT_EQ(r.coins->text, "600");
    EXPECT_FALSE(r.loading->ActiveSelf());
    EXPECT_FALSE(r.MrecShown());
    // A second payout from the doubled call would arrive within these 10 s and make the balance
    // 1100.
    r.rig.t.Advance(10);
    EXPECT_EQ(SavedProgress::GetInt("totalCash"), 600);
  }
}

TEST(AdsVossel, ASubstituteInterstitialShowsTheMessageForTwoSecondsAndPaysNothing) {
  // Neither network ever fills a rewarded ad, which leaves an interstitial as the only ad to show.
  VosselRig r(R"({"max":{"formats":{"rewarded":{"fillRate":0}}},"admob":{"formats":{"rewarded":{"fillRate":0}}}})");
  r.vossel->CoinsReward_Ads();
  int frames = 0;
  while (!r.message->ActiveSelf() && frames < 600) {
    r.rig.t.Step(1);
    ++frames;
  }
  ASSERT_TRUE(r.message->ActiveSelf());
  r.rig.t.Advance(1);
  // A second failure 1 s into the message starts its 2 s again: it is still up 2.9 s after it
  // appeared and gone at 3.1 s.
  r.vossel->FailAd();
  r.rig.t.Advance(1.9);
  EXPECT_TRUE(r.message->ActiveSelf());
  r.rig.t.Advance(0.2);
  EXPECT_FALSE(r.message->ActiveSelf());
  EXPECT_EQ(SavedProgress::GetInt("totalCash"), 100);
  EXPECT_FALSE(r.loading->ActiveSelf());
}

TEST(AdsVossel, TheLoadingButtonShowsThePanelForTwoSecondsWithoutAnAd) {
  VosselRig r;
  const size_t before = r.rig.Sdk().Trace().size();
  r.vossel->LoadingIntersitialAds();
  EXPECT_TRUE(r.loading->ActiveSelf());
  r.rig.t.Advance(1.9);
  EXPECT_TRUE(r.loading->ActiveSelf());
  r.rig.t.Advance(0.2);
  EXPECT_FALSE(r.loading->ActiveSelf());
  // Only records added since the button was pressed are searched, so start-up calls cannot affect
  // the result.
  for (size_t i = before; i < r.rig.Sdk().Trace().size(); ++i)
    EXPECT_THAT(r.rig.Sdk().Trace()[i].name, ::testing::Not(::testing::StartsWith("Show")));
}

}  // namespace
