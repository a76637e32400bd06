// The manager's start-up, read from the stand-ins' trace: MAX first, its set-up steps 300 ms
// apart; AdMob 2 s after the MAX request; "RemoveAds" leaves only rewarded ads; a throw ends
// only the sequence it happens in.
#include "AdsRig.hpp"
#include "core/SavedProgress.hpp"

#include <gmock/gmock.h>

namespace {

constexpr int64_t kFrame = 20000;

TEST(AdsStartUp, MaxStepsAre300MsApartAndAdMobStartsTwoSecondsAfterTheMaxRequest) {
  AdsRig rig(R"({"max":{"initLatencyMs":150},"admob":{"initLatencyMs":100}})");
  AdsManager& m = rig.Manager();
  rig.t.Advance(6);
  const int64_t request = rig.FirstUs("call", "InitializeSdk", "max");
  const int64_t ready = rig.FirstUs("notify", "SdkInitialized", "max");
  // FirstUs gives -1 for a record that never came; without this stop the differences below would
  // be measured from a false time.
  ASSERT_GE(request, 0);
  EXPECT_NEAR(double(ready - request), 150000, kFrame);
  // One step each 300 ms after the initialisation: banner, MREC, interstitial, app-open, rewarded.
  const char* steps[] = {"CreateBanner", "CreateMRec", "LoadInterstitial", "LoadAppOpenAd", "LoadRewardedAd"};
  // The step at index i is due (i + 1) * 300 ms after the ready notice: the banner at 300 ms, the
  // rewarded ad at 1500 ms.
  for (int i = 0; i < 5; ++i)
    EXPECT_NEAR(double(rig.FirstUs("call", steps[i], "max") - ready), 300000.0 * (i + 1), kFrame) << steps[i];
  EXPECT_LT(rig.FirstUs("call", "LoadAppOpenAd", "max"), rig.FirstUs("notify", "AdLoaded", "max") + 1'000'000);

  const int64_t admob = rig.FirstUs("call", "Initialize", "admob");
  EXPECT_NEAR(double(admob - request), 2'000'000, kFrame);
  const int64_t admobReady = rig.FirstUs("notify", "Initialized", "admob");
  std::vector<std::string> loads;
  // Turns each AdMob load into its step number by integer division. Half a frame is added first so
  // that a slightly early load keeps its number: 895 ms becomes 905 ms and still gives step 3.
  for (const auto& r : rig.Sdk().Trace())
    if (r.sdk == "admob" && r.kind == "call" && (r.name == "LoadAd" || r.name == "Load"))
      loads.push_back(r.unit + " " + std::to_string((r.tUs - admobReady + kFrame / 2) / 300000));
  // The first three loads use the same unit id, so only their step numbers tell them apart.
  EXPECT_THAT(loads, ::testing::ElementsAre(
                         "ca-app-pub-3940256099942544/6300978111 1", "ca-app-pub-3940256099942544/6300978111 2",
                         "ca-app-pub-3940256099942544/6300978111 3", "ca-app-pub-3940256099942544/1033173712 4",
                         "ca-app-pub-3940256099942544/9257395921 5", "ca-app-pub-3940256099942544/5224354917 6"));
  // Everything filled: the MAX banner shows by its loaded event; the AdMob ids are the test ids.
  EXPECT_TRUE(m.MaxBannerAdLoaded);
  EXPECT_TRUE(m.IsAnyBannerShowing);
  EXPECT_TRUE(m.isInterstitialReady);
  EXPECT_TRUE(m.isRewardedReady);
  EXPECT_TRUE(m.AdMobBannerAdLoaded);
  EXPECT_TRUE(m.AdmobMrecLoaded);
  EXPECT_TRUE(m.AdMobInterstitialAd && m.AdMobRewardedAd && m.appOpenAd);
  EXPECT_EQ(m.adMobIds.AdmobMrecId, "ca-app-pub-3940256099942544/6300978111");
  EXPECT_EQ(m.MaxAndroidIds.MaxBannerId, "max-banner");
}

TEST(AdsStartUp, RemoveAdsSetsUpOnlyRewardedAdsOnBothNetworks) {
  AdsRig rig;
  // Has to be stored before the first frame runs, because the manager starts then.
  SavedProgress::SetInt("RemoveAds", 1);
  AdsManager& m = rig.Manager();
  rig.t.Advance(6);
  std::vector<std::string> calls;
  for (const auto& r : rig.Sdk().Trace())
    if (r.kind == "call" && r.name != "InitializeSdk" && r.name != "Initialize") calls.push_back(r.sdk + " " + r.name);
  // The initialisation calls are filtered out, so this exact list also proves that no other format
  // was asked for on either network.
  EXPECT_THAT(calls, ::testing::ElementsAre("max LoadRewardedAd", "admob Load"));
  EXPECT_TRUE(m.isRewardedReady);
  EXPECT_TRUE(m.AdMobRewardedAd);
}

TEST(AdsStartUp, AThrowOnCreateBannerEndsOnlyTheMaxSequence) {
  AdsRig rig(R"({"max":{"formats":{"banner":{"throws":{"CreateBanner":"no banner today"}}}}})");
  AdsManager& m = rig.Manager();
  rig.t.Advance(6);
  EXPECT_EQ(rig.t.log().Count("Unhandled error in a task: no banner today"), 1);
  // The banner is the first MAX step, so its throw must leave every later MAX step without a call.
  EXPECT_TRUE(rig.Records("call", "CreateMRec").empty());
  EXPECT_TRUE(rig.Records("call", "LoadInterstitial").empty());
  EXPECT_TRUE(rig.Records("call", "LoadRewardedAd").empty());
  // AdMob went on to its last step.
  EXPECT_TRUE(m.AdMobRewardedAd);
  EXPECT_TRUE(m.AdMobInterstitialAd);
}

TEST(AdsStartUp, ASecondManagerRemovesItselfAndNeverStarts) {
  AdsRig rig;
  AdsManager& first = rig.Manager();
  rig.t.Step(1);
  rig.Manager();
  rig.t.Advance(3);
  EXPECT_EQ(AdsManager::Instance.Get(), &first);
  // The second manager had 3 s in which to start, so a single initialisation means that it never
  // did.
  EXPECT_EQ(rig.Records("call", "InitializeSdk").size(), 1u);
  EXPECT_EQ(rig.t.world().FindObjectsOfType<AdsManager>(true).size(), 1u);
}

}  // namespace
