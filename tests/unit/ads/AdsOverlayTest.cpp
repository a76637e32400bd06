// What the stand-ins draw under "AdSdk": banners and MRECs active exactly while visible, and the
// full-screen ad with its label, countdown and Close button.
#include "AdsRig.hpp"
#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/ui/Text.hpp"
#include "platform/engine/ui/UiRect.hpp"

namespace {

bool Active(AdsRig& rig, const char* path) {
  rr::SceneObject* o = rig.t.Find(path);
  return o && o->ActiveInHierarchy();
}

TEST(AdsOverlay, BannersAndMrecsAreActiveExactlyWhileVisible) {
  AdsRig rig;
  AdsManager& m = rig.Manager();
  rig.t.Advance(6);
  // The MAX banner shows itself when it loads; the AdMob banners stay hidden behind it.
  EXPECT_TRUE(Active(rig, "AdSdk/MaxBanner"));
  EXPECT_EQ(rig.t.LabelText("AdSdk/MaxBanner/Label"), "MAX banner · AppLovin");
  EXPECT_FALSE(Active(rig, "AdSdk/AdMobBanner@TopLeft"));
  EXPECT_FALSE(Active(rig, "AdSdk/MaxMrec"));
  const auto* rect = rig.t.Find("AdSdk/MaxBanner")->GetComponent<rr::UiRect>();
  EXPECT_EQ(rect->anchorMin.y, 1.0f);
  EXPECT_EQ(rect->anchorMin.x, 0.5f);
  EXPECT_FLOAT_EQ(rect->sizeDelta.x / rect->sizeDelta.y, 320.0f / 50.0f);

  m.HideBannerWithFallback();
  m.ShowMrecWithFallback();
  rig.t.Step(1);
  EXPECT_FALSE(Active(rig, "AdSdk/MaxBanner"));
  EXPECT_TRUE(Active(rig, "AdSdk/MaxMrec"));

  // Without the MAX banner the AdMob strip shows, left and right.
  m.MaxBannerAdLoaded = false;
  m.ShowBannerWithFallback();
  rig.t.Step(1);
  EXPECT_TRUE(Active(rig, "AdSdk/AdMobBanner@TopLeft"));
  EXPECT_TRUE(Active(rig, "AdSdk/AdMobBanner@TopRight"));
  EXPECT_EQ(rig.t.LabelText("AdSdk/AdMobBanner@TopLeft/Label"), "AdMob banner · Google AdMob");
  EXPECT_FALSE(Active(rig, "AdSdk/MaxBanner"));
}

TEST(AdsOverlay, AFullScreenAdCoversTheScreenWithItsCloseButtonAfterTwoSeconds) {
  AdsRig rig(R"({"fullScreen":{"autoClose":false}})");
  AdsManager& m = rig.Manager();
  rig.t.Advance(6);
  m.ShowInterstitialWithFallback_WithoutLoading();
  EXPECT_FALSE(Active(rig, "AdSdk/FullScreen"));
  rig.t.Step(1);
  ASSERT_TRUE(Active(rig, "AdSdk/FullScreen"));
  EXPECT_EQ(rig.t.LabelText("AdSdk/FullScreen/Title"), "MAX interstitial · AppLovin");
  EXPECT_FALSE(Active(rig, "AdSdk/FullScreen/CloseButton"));
  rig.t.world().Input().QueuePress("Escape");
  rig.t.Step(1);
  EXPECT_TRUE(Active(rig, "AdSdk/FullScreen")) << "Escape does nothing before the Close button";
  rig.t.world().Input().QueueRelease("Escape");
  rig.t.Advance(2);
  EXPECT_TRUE(Active(rig, "AdSdk/FullScreen/CloseButton"));
  rig.t.Advance(10);
  EXPECT_TRUE(Active(rig, "AdSdk/FullScreen")) << "no auto close when it is off";
  ASSERT_TRUE(rig.t.Click("AdSdk/FullScreen/CloseButton"));
  rig.t.Step(1);
  EXPECT_FALSE(Active(rig, "AdSdk/FullScreen"));
  EXPECT_FALSE(rig.t.world().Suspended());
}

}  // namespace
