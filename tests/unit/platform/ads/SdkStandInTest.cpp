// The ad SDK stand-ins: when notifications arrive, what the configuration makes of loads, how
// a full-screen ad suspends the game, and which notices are dropped.
#include "platform/ads/AdSdkConfig.hpp"
#include "platform/ads/BannerView.hpp"
#include "platform/ads/InterstitialAd.hpp"
#include "platform/ads/MaxSdk.hpp"
#include "platform/ads/RewardedAd.hpp"
#include "platform/ads/SdkQueue.hpp"
#include "platform/engine/time/Clock.hpp"
#include "support/TestWorld.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace rr {
namespace {

using test::TestWorld;

struct Counts {
  int loaded = 0, failed = 0, displayed = 0, hidden = 0, rewards = 0;
  std::vector<int> codes;
};

// The tally is one static object, so the handlers need no capture and stay valid after this
// returns. Each call empties it, and references from earlier calls name the same object: a second
// Watch in a test also resets what the first one returned.
Counts& Watch(MaxSdk::FullScreenEvents& ev) {
  static Counts c;
  c = {};
  ev.OnAdLoadedEvent.Add([](std::string, MaxSdk::AdInfo) { ++c.loaded; });
  ev.OnAdLoadFailedEvent.Add([](std::string, MaxSdk::ErrorInfo e) {
    ++c.failed;
    c.codes.push_back(e.code);
  });
  ev.OnAdDisplayedEvent.Add([](std::string, MaxSdk::AdInfo) { ++c.displayed; });
  ev.OnAdHiddenEvent.Add([](std::string, MaxSdk::AdInfo) { ++c.hidden; });
  ev.OnAdReceivedRewardEvent.Add([](std::string, MaxSdk::Reward, MaxSdk::AdInfo) { ++c.rewards; });
  return c;
}

TEST(SdkStandIn, ALatencyOfZeroLandsInTheNextFrameNeverInsideTheCall) {
  TestWorld t;
  ASSERT_TRUE(t.ConfigureAds(R"({"max":{"formats":{"interstitial":{"latencyMs":0}}}})"));
  Counts& c = Watch(MaxSdk::Interstitial);
  t.Step(1);
  MaxSdk::LoadInterstitial("i");
  // Checked before any frame runs: even with no latency the handler must not fire while the caller
  // is still inside its load call.
  EXPECT_EQ(c.loaded, 0);
  EXPECT_FALSE(MaxSdk::IsInterstitialReady("i"));
  t.Step(1);
  EXPECT_EQ(c.loaded, 1);
  EXPECT_TRUE(MaxSdk::IsInterstitialReady("i"));

  // 250 ms at 20 ms frames: the 13th frame.
  ASSERT_TRUE(t.ConfigureAds(R"({"max":{"formats":{"interstitial":{"latencyMs":250}}}})"));
  MaxSdk::LoadInterstitial("i");
  // Twelve frames are 240 ms, still short of 250; the thirteenth reaches 260 ms and delivers the
  // second load.
  t.Step(12);
  EXPECT_EQ(c.loaded, 1);
  t.Step(1);
  EXPECT_EQ(c.loaded, 2);
}

TEST(SdkStandIn, ABadConfigurationNamesTheLayerAndTheJsonPointer) {
  // The expected text is compared as a prefix. Entries that stop after the pointer or after
  // "expected" fix only the place of the error and leave the rest of its wording free. The slash
  // in unit "a/b" appears as ~1, the JSON Pointer escape, so it cannot be taken for another level.
  struct Case {
    const char* json;
    const char* error;
  } cases[] = {
      {R"({"max":{"formats":{"interstitial":{"script":["maybe"]}}}})",
       "--ads-config: /max/formats/interstitial/script/0: unknown load result \"maybe\""},
      {R"({"max":{"formats":{"rewarded":{"script":["null"]}}}})",
       "--ads-config: /max/formats/rewarded/script/0: unknown load result \"null\""},
      {R"({"admob":{"formats":{"banner":{"fillRate":2}}}})",
       "--ads-config: /admob/formats/banner/fillRate: expected a number from 0 to 1"},
      {R"({"max":{"formats":{"rewarded":{"rewardNotices":4}}}})", "--ads-config: /max/formats/rewarded/rewardNotices:"},
      {R"({"reachability":"wifi"})", "--ads-config: /reachability: expected"},
      {R"({"max":{"formats":{"popup":{}}}})", "--ads-config: /max/formats/popup: unknown format"},
      {R"({"max":{"formats":{"banner":{"latencyMs":[5,1]}}}})",
       "--ads-config: /max/formats/banner/latencyMs: expected"},
      {R"({"max":{"formats":{"banner":{"units":{"a/b":{"display":"sometimes"}}}}}})",
       "--ads-config: /max/formats/banner/units/a~1b/display:"},
      {R"({"colour":1})", "--ads-config: /colour: unknown key"},
      {R"({"max":1})", "--ads-config: /max: expected an object"},
      {R"({"consent":{"update":"later"}})",
       "--ads-config: /consent/update: expected \"ok\", \"error:TEXT\" or \"hang\""},
      {R"({"consent":{"status":"Maybe"}})", "--ads-config: /consent/status: expected"},
      {R"({"consent":{"privacyUrl":"javascript:void-0"}})", "--ads-config: /consent/privacyUrl: expected an http"},
      {R"({"firebase":{"fetch":"slow"}})", "--ads-config: /firebase/fetch: expected \"ok\", \"fault\" or \"cancel\""},
      {R"({"firebase":{"dependencyStatus":"Broken"}})", "--ads-config: /firebase/dependencyStatus: expected"},
      {R"({"firebase":{"remoteConfigUrl":"file:///etc/passwd"}})", "--ads-config: /firebase/remoteConfigUrl:"},
      {R"({"solarEngine":{"attribution":0}})", "--ads-config: /solarEngine/attribution: expected"},
      {R"({"connectivity":{"timeoutMs":0}})", "--ads-config: /connectivity/timeoutMs: expected a number from 1"},
      {R"({"connectivity":{"probe":"x"}})", "--ads-config: /connectivity/probe: unknown key"},
      {R"({"fullScreen":{"clickUrl":"ftp://rigrun.example/"}})",
       "--ads-config: /fullScreen/clickUrl: expected an http"},
  };
  for (const auto& c : cases) {
    AdSdkConfig config;
    std::vector<std::string> errors;
    EXPECT_FALSE(AdSdkConfig::Load(RR_TEST_ASSETS, {c.json}, config, errors)) << c.json;
    // Exactly one error per bad value; the assert also guards the errors[0] read that follows.
    ASSERT_EQ(errors.size(), 1u) << c.json;
    EXPECT_THAT(errors[0], ::testing::StartsWith(c.error)) << c.json;
  }
  AdSdkConfig shipped;
  std::vector<std::string> errors;
  // With no layers given, only the shipped configuration is loaded. The errors[0] in the message
  // is evaluated only if the load fails.
  ASSERT_TRUE(AdSdkConfig::Load(RR_TEST_ASSETS, {}, shipped, errors)) << errors[0];
  // Shipped: everything fills, at most 0.6 s, on a local network.
  for (const AdNetworkConfig* n : {&shipped.max, &shipped.admob})
    for (const auto& [name, f] : n->formats) {
      EXPECT_EQ(f.fillRate, 1.0) << name;
      EXPECT_LE(f.latencyMaxUs, 600000) << name;
    }
  EXPECT_EQ(shipped.reachability, NetworkReachability::ReachableViaLocalAreaNetwork);
  // Shipped: a consent form is available but not required; no remote configuration or probe
  // address, so a fetch faults and headless runs never probe.
  EXPECT_TRUE(shipped.consent.formAvailable);
  EXPECT_EQ(shipped.consent.status, ConsentStatus::NotRequired);
  EXPECT_FALSE(shipped.consent.formCloseAfterSeconds);
  EXPECT_EQ(shipped.services.firebase.remoteConfigUrl, "");
  EXPECT_EQ(shipped.services.connectivity.probeUrl, "");
  EXPECT_EQ(shipped.services.connectivity.timeoutMs, 4000);
}

TEST(SdkStandIn, LoadsFollowTheScriptThenRepeatTheLastOrTheRateAndOfflineEveryMaxLoadFails) {
  TestWorld t;
  ASSERT_TRUE(t.ConfigureAds(R"({"max":{"formats":{"interstitial":{"latencyMs":0,
      "script":["nofill","error:-5:boom","fill","nofill","repeat-last"]}}}})"));
  Counts& c = Watch(MaxSdk::Interstitial);
  std::vector<int> outcome;
  // Six loads run through four scripted results, and repeat-last then gives the fifth and sixth
  // the fourth's nofill. Only the third fills, so there are five failure codes: 204 for each
  // nofill and -5 from the "error:-5:boom" entry.
  for (int i = 0; i < 6; ++i) {
    MaxSdk::LoadInterstitial("i");
    t.Step(1);
    if (MaxSdk::IsInterstitialReady("i")) {
      outcome.push_back(1);
      MaxSdk::ShowInterstitial("i");  // used up at once
      EXPECT_FALSE(MaxSdk::IsInterstitialReady("i"));
      SdkQueue::Of(t.world()).CloseFullScreen();
    } else {
      outcome.push_back(0);
    }
    // An ad is displayed in a frame after its show call, so two frames pass before this close,
    // which leaves the screen free for the next round. After a failed load there is nothing to
    // close, and the result is ignored.
    t.Step(2);
    SdkQueue::Of(t.world()).CloseFullScreen();
    t.Step(1);
  }
  EXPECT_THAT(outcome, ::testing::ElementsAre(0, 0, 1, 0, 0, 0));
  EXPECT_THAT(c.codes, ::testing::ElementsAre(204, -5, 204, 204, 204));

  ASSERT_TRUE(t.ConfigureAds(R"({"reachability":"none","max":{"formats":{"rewarded":{"latencyMs":0}}}})"));
  MaxSdk::Interstitial.OnAdLoadFailedEvent.Clear();
  // This empties the shared tally, so d.codes holds only the offline failure and none of the five
  // codes above.
  Counts& d = Watch(MaxSdk::Rewarded);
  MaxSdk::LoadRewardedAd("r");
  t.Step(1);
  EXPECT_THAT(d.codes, ::testing::ElementsAre(-1009));

  // AdMob can answer with neither an ad nor an error.
  ASSERT_TRUE(t.ConfigureAds(R"({"admob":{"formats":{"rewarded":{"latencyMs":0,"script":["null","fill"]}}}})"));
  std::vector<std::string> got;
  // Both arguments can be empty at once, so the ad is tested first, then the error, and what is
  // left is the "null" answer. The two loads are made in the same frame and must be answered in
  // the order they were asked.
  auto note = [&](std::shared_ptr<RewardedAd> ad, std::optional<LoadAdError> e) {
    got.push_back(ad ? "ad" : e ? "error" : "null");
  };
  RewardedAd::Load("r", {}, note);
  RewardedAd::Load("r", {}, note);
  t.Step(1);
  EXPECT_THAT(got, ::testing::ElementsAre("null", "ad"));
}

TEST(SdkStandIn, AFullScreenAdSuspendsTheGameFromItsDisplayAndItsNoticesComeAtTheClose) {
  TestWorld t;
  ASSERT_TRUE(t.ConfigureAds(R"({"max":{"formats":{"rewarded":{"latencyMs":0,"rewardNotices":2}}}})"));
  Counts& c = Watch(MaxSdk::Rewarded);
  MaxSdk::LoadRewardedAd("r");
  t.Step(1);
  ASSERT_TRUE(MaxSdk::IsRewardedAdReady("r"));

  const double game0 = Clock::GameTime();
  // Showing only queues the display. The game is suspended from the next frame, when the displayed
  // notice arrives, so that one frame of 0.02 s is all that game time gains below.
  MaxSdk::ShowRewardedAd("r", "p");
  EXPECT_EQ(c.displayed, 0);
  t.Step(1);
  EXPECT_EQ(c.displayed, 1);
  EXPECT_TRUE(t.world().Suspended());
  // 4 s on screen: the reward is earned, but nothing reaches the game while it is suspended.
  t.Advance(4.5);
  EXPECT_EQ(c.rewards, 0);
  EXPECT_NEAR(Clock::GameTime(), game0 + 0.02, 1e-6) << "game time stops while suspended";
  // Headless runs close it after 5 s: the game resumes and gets the notices, then the close.
  t.Advance(0.6);
  EXPECT_FALSE(t.world().Suspended());
  // Two rewards for one ad, because rewardNotices is 2. By now the ad has been up for about 5.1 s,
  // past the 5 s at which it closes by itself.
  EXPECT_EQ(c.rewards, 2);
  EXPECT_EQ(c.hidden, 1);

  // Closed before the reward time: no notice.
  MaxSdk::LoadRewardedAd("r");
  t.Step(1);
  MaxSdk::ShowRewardedAd("r", "p");
  // Two frames are enough to open the ad but far too short to earn the reward. The close button is
  // not shown yet, but CloseFullScreen still closes the ad from code.
  t.Step(2);
  ASSERT_TRUE(SdkQueue::Of(t.world()).FullScreenOpen());
  EXPECT_FALSE(SdkQueue::Of(t.world()).CloseButtonShown());
  ASSERT_TRUE(SdkQueue::Of(t.world()).CloseFullScreen());
  t.Step(1);
  // The total stays at the first ad's 2 while the hidden count goes up, so an early close is still
  // reported as a close.
  EXPECT_EQ(c.rewards, 2);
  EXPECT_EQ(c.hidden, 2);
}

// A tap on the ad's body: the clicked notice after the close (the game is suspended until
// then), and the click address opened when one is configured.
TEST(SdkStandIn, ATapOnAFullScreenAdIsAClickThatOpensTheClickAddress) {
  for (const char* url : {"", "https://rigrun.example/sponsor?ad=1"}) {
    SCOPED_TRACE(url);
    TestWorld t;
    ASSERT_TRUE(t.ConfigureAds(std::string(R"({"fullScreen":{"clickUrl":")") + url + "\"}}"));
    int clicks = 0;
    MaxSdk::Interstitial.OnAdClickedEvent.Add([&](std::string, MaxSdk::AdInfo) { ++clicks; });
    MaxSdk::LoadInterstitial("i");
    // No latency is set here, and shipped loads take at most 0.6 s, so one second is enough for
    // the ad to be ready. Ready is not the same as on screen: the click tried next must be
    // refused.
    t.Advance(1);
    EXPECT_FALSE(SdkQueue::Of(t.world()).ClickFullScreen()) << "nothing on screen";
    MaxSdk::ShowInterstitial("i");
    t.Step(2);
    std::string why;
    ASSERT_TRUE(t.Click("AdSdk/FullScreen/Body", &why)) << why;
    // The tap has two effects at different times: the address is opened at once, while the clicked
    // notice waits because the game is suspended.
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(t.log().CountPrefix("Open URL: "), *url ? 1 : 0);
    if (*url) {
      EXPECT_TRUE(t.log().Contains(std::string("Open URL: ") + url));
    }
    // Six seconds go past the 5 s automatic close, which resumes the game and lets the waiting
    // notice through.
    t.Advance(6);
    EXPECT_EQ(clicks, 1);
  }
}

TEST(SdkStandIn, NoticesOfADestroyedViewOrAReplacedMaxBannerAreDropped) {
  TestWorld t;
  ASSERT_TRUE(t.ConfigureAds(R"({"max":{"formats":{"banner":{"latencyMs":100}}},
                                 "admob":{"formats":{"banner":{"latencyMs":100}}}})"));
  int maxLoads = 0;
  MaxSdk::Banner.OnAdLoadedEvent.Add([&](std::string, MaxSdk::AdInfo) { ++maxLoads; });
  MaxSdk::CreateBanner("b", MaxSdk::BannerPosition::TopCenter);
  // Two frames are 40 ms, less than the 100 ms latency, so the first banner's load is still
  // pending when it is replaced. The 0.3 s that follow cover both loads, and a count of 2 would
  // mean the old one's notice got through.
  t.Step(2);
  MaxSdk::CreateBanner("b", MaxSdk::BannerPosition::BottomCenter);  // replaces the first
  t.Advance(0.3);
  EXPECT_EQ(maxLoads, 1);

  int viewLoads = 0;
  auto kept = std::make_shared<BannerView>("l", AdSize::Banner(), AdPosition::TopLeft);
  auto gone = std::make_shared<BannerView>("r", AdSize::Banner(), AdPosition::TopRight);
  kept->OnBannerAdLoaded.Add([&] { ++viewLoads; });
  gone->OnBannerAdLoaded.Add([&] { ++viewLoads; });
  kept->LoadAd({});
  gone->LoadAd({});
  // Destroyed with its load still under way. The kept view, loaded in the same frame, shows that
  // only the destroyed view's notices are dropped and not the whole queue.
  gone->Destroy();
  t.Advance(0.3);
  EXPECT_EQ(viewLoads, 1);
  EXPECT_TRUE(kept->Loaded());
  EXPECT_FALSE(gone->Loaded());
}

TEST(SdkStandIn, AThrowingHandlerIsLoggedAndTheQueueGoesOn) {
  TestWorld t;
  ASSERT_TRUE(t.ConfigureAds(R"({"max":{"formats":{"interstitial":{"latencyMs":0},"rewarded":{"latencyMs":0}}}})"));
  MaxSdk::Interstitial.OnAdLoadedEvent.Add(
      [](std::string, MaxSdk::AdInfo) { throw std::runtime_error("bad handler"); });
  int rewardedLoads = 0;
  MaxSdk::Rewarded.OnAdLoadedEvent.Add([&](std::string, MaxSdk::AdInfo) { ++rewardedLoads; });
  // The load whose handler throws is asked for first and both fall due in the same frame, so the
  // rewarded notice is still waiting when the exception is raised. It must arrive in that same
  // frame, and the exception must not escape from Step.
  MaxSdk::LoadInterstitial("i");
  MaxSdk::LoadRewardedAd("r");
  t.Step(1);
  // The log line names the network and the notice along with the exception's own text, and appears
  // once, so the failed notice is not delivered again.
  EXPECT_EQ(t.log().Count("Unhandled error in MAX AdLoaded: bad handler"), 1);
  EXPECT_EQ(rewardedLoads, 1);
}

}  // namespace
}  // namespace rr
