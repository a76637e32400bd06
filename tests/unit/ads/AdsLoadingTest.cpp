// The shipped manager prefab and its loading overlay before an interstitial.
#include "AdsRig.hpp"
#include "ads/LoadingAD.hpp"
#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/time/Clock.hpp"
#include "platform/engine/ui/Image.hpp"

namespace {

// These tests run the loading overlay built from the shipped manager prefab, read through its fill
// bar and its text. Loaded loads a scene holding the prefab and keeps the manager and its canvas.
// A request for an interstitial switches the canvas on, the bar fills over loadingTime, and the ad
// then opens under the closing text. The ad tests first advance 6 s so that an ad is loaded before
// they ask for one.
struct Loaded {
  AdsRig rig;
  AdsManager* m = nullptr;
  rr::SceneObject* canvas = nullptr;
  float Fill() { return rig.t.Find("AdsManager/LoadingCanvas/BarBack/FillBar")->GetComponent<rr::Image>()->fillAmount; }
  std::string Text() { return rig.t.LabelText("AdsManager/LoadingCanvas/LoadingText"); }
  Loaded() {
    std::vector<std::string> errors;
    // A fatal assertion cannot be used in a constructor, so a failed load is only recorded here
    // and m may still be null afterwards.
    EXPECT_TRUE(
        rig.t.LoadScene(R"({"objects":[{"prefab":"prefabs/ads/AdsManager.json","name":"AdsManager"}]})", &errors))
        << (errors.empty() ? "" : errors[0]);
    m = AdsManager::Instance.Get();
    canvas = rig.t.Find("AdsManager/LoadingCanvas");
  }
};

TEST(AdsLoading, ThePrefabCarriesTheTestIdsAndTheOverlay) {
  Loaded l;
  ASSERT_TRUE(l.m);
  EXPECT_EQ(l.m->adMobIds.AdmobRewardedId, "ca-app-pub-3940256099942544/5224354917");
  EXPECT_EQ(l.m->adMobIds.AdmobAppOpenId, "ca-app-pub-3940256099942544/9257395921");
  EXPECT_EQ(l.m->adMobIds.AdmobInterstitialId, "ca-app-pub-3940256099942544/1033173712");
  EXPECT_EQ(l.m->adMobIds.AdmobBannerRightId, "ca-app-pub-3940256099942544/6300978111");
  EXPECT_EQ(l.m->loadingTime, 2.0f);
  EXPECT_EQ(l.m->MaxBannerPosition, rr::MaxSdk::BannerPosition::TopCenter);
  EXPECT_EQ(l.m->AdMobBannerLeftPosition, rr::AdPosition::TopLeft);
  EXPECT_EQ(l.m->AdMobMrecPosition, rr::AdPosition::CenterLeft);
  EXPECT_EQ(l.m->loadingCanvas.Get(), l.canvas);
  EXPECT_FALSE(l.canvas->ActiveSelf());
}

TEST(AdsLoading, TheOverlayFillsOverLoadingTimeShowsTheAdThenSaysBackToGameAndGoes) {
  Loaded l;
  l.rig.t.Advance(6);
  rr::Clock::SetScale(0);  // a paused game: the overlay runs on real time
  l.m->ShowInterstitialWithFallback_WithLoading();
  EXPECT_TRUE(l.canvas->ActiveSelf());
  EXPECT_EQ(l.Text(), "Loading Advertisement ... !!!");
  l.rig.t.Advance(1);
  // Half of the 2 s loadingTime has passed; the tolerance is just over one 20 ms frame, which adds
  // 0.01 to the bar.
  EXPECT_NEAR(l.Fill(), 0.5f, 0.011f);
  l.rig.t.Advance(1.02);
  EXPECT_EQ(l.Fill(), 1.0f);
  EXPECT_EQ(l.Text(), "Back To Game ... !!!");
  l.rig.t.Step(1);
  EXPECT_TRUE(l.rig.Sdk().FullScreenDisplayed());
  while (l.rig.Sdk().FullScreenOpen()) l.rig.t.Step(1);
  // Its 0.5 s of real time passed under the ad: it goes as the game comes back.
  l.rig.t.Step(2);
  EXPECT_FALSE(l.canvas->ActiveSelf());
  rr::Clock::SetScale(1);
}

TEST(AdsLoading, SwitchedOffEarlyTheNextSwitchOnStartsAFreshRunAndNoTimeShowsAtOnce) {
  Loaded l;
  l.rig.t.Advance(6);
  l.m->ShowInterstitialWithFallback_WithLoading();
  l.rig.t.Advance(0.5);
  l.canvas->SetActive(false);
  l.canvas->SetActive(true);
  EXPECT_TRUE(l.canvas->GetComponent<LoadingAD>()->routine) << "a new run";
  l.rig.t.Advance(0.5);
  // Only the 0.5 s since the second switch-on counts, 0.5 / 2 = 0.25; a resumed run would show
  // about 0.5.
  EXPECT_NEAR(l.Fill(), 0.25f, 0.011f);
  l.canvas->SetActive(false);

  l.m->loadingTime = 0;
  l.m->ShowInterstitialWithFallback_WithLoading();
  // Read without a step in between: with no time to fill, the closing text is set within the call
  // itself.
  EXPECT_EQ(l.Text(), "Back To Game ... !!!");
  l.rig.t.Step(1);
  EXPECT_TRUE(l.rig.Sdk().FullScreenDisplayed());
}

TEST(AdsLoading, WhenTheAdIsRefusedMeanwhileTheOverlayStillRunsToItsEnd) {
  Loaded l;
  l.rig.t.Advance(6);
  l.m->ShowInterstitialWithFallback_WithLoading();
  l.m->disableAds = true;
  // Covers the 2 s fill and the 0.5 s closing text, with 0.1 s to spare.
  l.rig.t.Advance(2.6);
  EXPECT_FALSE(l.canvas->ActiveSelf());
  EXPECT_FALSE(l.rig.Sdk().FullScreenOpen());
}

}  // namespace
