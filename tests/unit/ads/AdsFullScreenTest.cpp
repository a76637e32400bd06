// Full-screen ads through the facade: reward delivery (who is called, once, when), the
// interstitial retry backoff, the gates per facade operation and the close handlers.
#include "AdsRig.hpp"
#include "ads/AdsCalling.hpp"
#include "core/SavedProgress.hpp"
#include "platform/ads/AppOpenAd.hpp"
#include "platform/ads/BannerView.hpp"
#include "platform/ads/InterstitialAd.hpp"
#include "platform/ads/MaxSdk.hpp"
#include "platform/engine/core/World.hpp"
#include "platform/engine/time/Clock.hpp"
#include "platform/engine/time/WallClock.hpp"

#include <gmock/gmock.h>

namespace {

// A caller that notes when each of its callbacks ran (real time, µs).
class RewardCaller : public rr::Component {
 public:
  std::vector<int64_t> succeeded, failed;
  void OnSucceeded() { succeeded.push_back(rr::Clock::RealMicros()); }
  void OnFailed() { failed.push_back(rr::Clock::RealMicros()); }
  void Ask() {
    // Both callbacks are bound to this component, so the delivery can tell whether the caller
    // still exists.
    AdsManager::Instance->ShowRewardedWithFallback({this, &RewardCaller::OnSucceeded}, {this, &RewardCaller::OnFailed});
  }
  static void Reflect(rr::TypeBuilder<RewardCaller>& t) { t.Op("Ask", &RewardCaller::Ask); }
};

// Registers the type and then makes the component on a new object. A test that needs a second
// caller adds it directly once this has run.
RewardCaller& Caller(AdsRig& rig) {
  rr::TypeRegistry::Instance().Add<RewardCaller>("RewardCaller");
  return *rig.t.Create("Caller")->AddComponent<RewardCaller>();
}

// Fills for every format but those the case turns off.
std::string Config(const std::string& maxRewarded, const std::string& maxInterstitial, const std::string& admobRewarded,
                   const std::string& admobInterstitial, const std::string& extra = "") {
  // The arguments are raw JSON objects spliced in as they are. The extra text lands beside "max"
  // and "admob" at the top level, so it must start with a comma, as in ,"reachability":"none".
  return R"({"max":{"formats":{"rewarded":)" + maxRewarded + R"(,"interstitial":)" + maxInterstitial +
         R"(}},"admob":{"formats":{"rewarded":)" + admobRewarded + R"(,"interstitial":)" + admobInterstitial + "}}" +
         extra + "}";
}
// A script lists the outcome of each load in turn, and repeat-last keeps giving the one before it.
const std::string kFill = R"({"script":["fill","repeat-last"]})";
const std::string kNoFill = R"({"script":["nofill","repeat-last"]})";

TEST(AdsRewards, EachRequestEndsInAtMostOneCallbackAtThePromisedTime) {
  struct Case {
    const char* name;
    std::string config;
    double closeAt;  // seconds after the show; <0: headless auto close (5 s)
    float timeScale;
    // How often each callback must have run by the end. A substitute interstitial counts as
    // failed, and an ad closed early or never shown calls neither.
    int success, failed;
    // A log line that must appear exactly once, or null when the case checks none.
    const char* log;
  } cases[] = {
      {"no notice", Config(R"({"rewardNotices":0})", kFill, kFill, kFill), -1, 1, 0, 0, nullptr},
      {"one notice", Config(R"({"rewardNotices":1})", kFill, kFill, kFill), -1, 1, 1, 0, nullptr},
      {"two notices", Config(R"({"rewardNotices":2})", kFill, kFill, kFill), -1, 1, 1, 0, nullptr},
      {"at time scale 0", Config(R"({"rewardNotices":2})", kFill, kFill, kFill), -1, 0, 1, 0, nullptr},
      {"closed early", Config(R"({"rewardNotices":1})", kFill, kFill, kFill), 1.0, 1, 0, 0, nullptr},
      {"MAX substitute", Config(kNoFill, kFill, kFill, kFill), 1.0, 1, 0, 1, nullptr},
      {"AdMob rewarded", Config(kNoFill, kNoFill, kFill, kFill), -1, 1, 1, 0, nullptr},
      {"AdMob substitute", Config(kNoFill, kNoFill, kNoFill, kFill), -1, 1, 0, 1, nullptr},
      {"AdMob substitute at time scale 0", Config(kNoFill, kNoFill, kNoFill, kFill), 2.5, 0, 0, 1, nullptr},
      {"nothing ready", Config(kNoFill, kNoFill, kNoFill, kNoFill), -1, 1, 0, 0, nullptr},
      {"show throws", Config(R"({"throws":{"ShowRewardedAd":"busy"}})", kFill, kFill, kFill), -1, 1, 0, 0,
       "ShowRewarded Error: busy"},
      {"display fails", Config(R"({"display":"fail"})", kFill, kFill, kFill), -1, 1, 0, 0, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AdsRig rig(c.config);
    rig.Manager();
    RewardCaller& caller = Caller(rig);
    rig.t.Advance(6);
    // Changed only after the six seconds of loading, because load retries wait on game time and
    // would stand still at scale 0.
    rr::Clock::SetScale(c.timeScale);
    caller.Ask();
    EXPECT_TRUE(caller.succeeded.empty() && caller.failed.empty()) << "never inside the request";
    rig.t.Step(1);
    // Stays false when nothing was ready, the show threw or the display failed; the loop below
    // then only gives a stray callback time to turn up.
    const bool shown = rig.Sdk().FullScreenOpen();
    int64_t closedUs = -1;
    if (shown && c.closeAt >= 0) {
      rig.t.Advance(c.closeAt);
      rig.Sdk().CloseFullScreen();
    }
    // 600 frames of 20 ms are 12 s, well past the 5 s auto close. The time is noted before the
    // frame is stepped, so it is that of the first frame boundary at which the ad is seen closed.
    for (int i = 0; i < 600 && closedUs < 0; ++i) {
      if (shown && !rig.Sdk().FullScreenOpen()) closedUs = rr::Clock::RealMicros();
      rig.t.Step(1);
    }
    rig.t.Advance(3);
    EXPECT_EQ(static_cast<int>(caller.succeeded.size()), c.success);
    EXPECT_EQ(static_cast<int>(caller.failed.size()), c.failed);
    // The notices come in the frame of the close; the callback 0.3 s of real time later.
    for (const auto* times : {&caller.succeeded, &caller.failed})
      for (int64_t at : *times) EXPECT_NEAR(double(at - closedUs), 300000.0, 20000.0);
    if (c.log) {
      EXPECT_EQ(rig.t.log().Count(c.log), 1);
    }
    // The scale belongs to the static clock, and the next case needs game time running while its
    // ads load.
    rr::Clock::SetScale(1);
  }
}

TEST(AdsRewards, ADoubleTapIsRefusedWhileTheFirstAdShowsSoTheEarnedRewardStays) {
  // Two notices for one ad, so the single success expected below also shows that the second notice
  // pays nothing.
  AdsRig rig(R"({"max":{"formats":{"rewarded":{"rewardNotices":2}}}})");
  rig.Manager();
  RewardCaller& caller = Caller(rig);
  rig.t.Advance(6);
  caller.Ask();
  caller.Ask();  // the same frame
  rig.t.Step(1);
  caller.Ask();  // while it is on screen (the overlay's button still takes taps)
  // Eight seconds cover the 5 s auto close and the 0.3 s delivery.
  rig.t.Advance(8);
  EXPECT_EQ(caller.succeeded.size(), 1u);
  EXPECT_TRUE(caller.failed.empty());
  // One refusal for the tap in the same frame and one for the tap while the ad was on screen.
  EXPECT_EQ(rig.t.log().Count("Ad request ignored: a full-screen ad is showing"), 2);
}

TEST(AdsRewards, AGrantPaysThePairOfItsNoticeAndSkipsACallerThatIsGone) {
  {  // A second request during the 0.3 s delivery does not take over the first reward.
    // One notice per ad, so a's reward hangs on the single grant that is still waiting when b
    // asks.
    AdsRig rig(R"({"max":{"formats":{"rewarded":{"rewardNotices":1}}}})");
    rig.Manager();
    RewardCaller& a = Caller(rig);
    RewardCaller& b = *rig.t.Create("Caller2")->AddComponent<RewardCaller>();
    rig.t.Advance(6);
    a.Ask();
    rig.t.Step(1);
    while (rig.Sdk().FullScreenOpen()) rig.t.Step(1);  // auto close at 5 s: the notice arrives
    b.Ask();  // the MAX interstitial stands in this time (the rewarded ad reloads), while a's grant waits
    rig.t.Step(1);
    EXPECT_TRUE(rig.Sdk().FullScreenOpen());
    // The game is suspended under b's ad, so a's grant comes after it closes: to a, not to b.
    rig.t.Advance(6);
    EXPECT_EQ(a.succeeded.size(), 1u);
    EXPECT_TRUE(a.failed.empty());
    EXPECT_TRUE(b.succeeded.empty());
    // b got an interstitial in place of a rewarded ad, which ends in the failed callback, as in
    // the "MAX substitute" case above.
    EXPECT_EQ(b.failed.size(), 1u);
  }
  {  // A caller destroyed before its grant: nothing runs, nothing fails.
    AdsRig rig(R"({"max":{"formats":{"rewarded":{"rewardNotices":1}}}})");
    rig.Manager();
    RewardCaller& gone = Caller(rig);
    RewardCaller& other = *rig.t.Create("Other")->AddComponent<RewardCaller>();
    rig.t.Advance(6);
    gone.Ask();
    rig.t.Step(1);
    // Destroyed with the ad still on screen, so the notice and the grant both come after the
    // target has gone.
    rig.t.world().Destroy(&gone.Owner());
    rig.t.Advance(8);
    // The grant has to skip the missing caller quietly; running into it and logging the error
    // would not be enough.
    EXPECT_EQ(rig.t.log().CountPrefix("Reward Grant Error"), 0);
    EXPECT_TRUE(other.succeeded.empty() && other.failed.empty());
  }
}

// Eighteen loads are the first one and seventeen retries, with the wait doubling from 2 s and held
// at 64 s.
TEST(AdsInterstitial, NoFillForEverRetriesEighteenLoadsWithTheBackoff) {
  // With no latency a load fails at once, so the gap between two loads is the backoff alone.
  AdsRig rig(R"({"max":{"formats":{"interstitial":{"latencyMs":0,"script":["nofill","repeat-last"]}}}})");
  rig.Manager();
  // The seventeen gaps add up to 62 + 12 × 64 = 830 s. One more retry would come 894 s after the
  // first load, still inside the 900 s if that load falls in the first six, so the count also
  // shows that the retries stop.
  rig.t.Advance(900);
  auto loads = rig.Records("call", "LoadInterstitial", "max");
  ASSERT_EQ(loads.size(), 18u);
  std::vector<double> gaps;
  for (size_t i = 1; i < loads.size(); ++i) gaps.push_back(double(loads[i].tUs - loads[i - 1].tUs) * 1e-6);
  const double expected[] = {2, 4, 8, 16, 32, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64};
  // The tolerance is two frames of 20 ms, since a retry can only go out on a frame.
  for (size_t i = 0; i < gaps.size(); ++i) EXPECT_NEAR(gaps[i], expected[i], 0.04) << "retry " << i + 1;
}

TEST(AdsFacade, TheGatesOfEachOperation) {
  // What each operation makes of the kill switch, "RemoveAds" and a ready interstitial.
  struct Case {
    // Also picks the operation, by its prefix below. A new row must begin with one of those
    // prefixes, or nothing is called and a row that expects no call passes without testing
    // anything.
    const char* name;
    bool disable, removed;
    const char* call;  // the SDK call the operation leads to when it passes
    bool expectCall;
    // Seconds left on the interstitial cooldown. At 5 it holds back the interstitial but not the
    // rewarded ad.
    float cooldown = 0;
  } cases[] = {
      {"hide banner, kill switch", true, true, "HideBanner", true},
      {"hide mrec, kill switch", true, true, "HideMRec", true},
      {"interstitial now, cooldown", false, false, "ShowInterstitial", false, 5.0f},
      {"rewarded, cooldown", false, false, "ShowRewardedAd", true, 5.0f},
      {"banner", false, false, "ShowBanner", true},
      {"banner, kill switch", true, false, "ShowBanner", false},
      {"banner, RemoveAds", false, true, "ShowBanner", false},
      {"mrec", false, false, "ShowMRec", true},
      {"mrec, kill switch", true, false, "ShowMRec", false},
      {"mrec, RemoveAds", false, true, "ShowMRec", false},
      {"interstitial now", false, false, "ShowInterstitial", true},
      {"interstitial now, kill switch", true, false, "ShowInterstitial", false},
      {"interstitial now, RemoveAds", false, true, "ShowInterstitial", false},
      {"app open", false, false, "ShowAppOpenAd", true},
      {"app open, kill switch", true, false, "ShowAppOpenAd", false},
      {"app open, RemoveAds", false, true, "ShowAppOpenAd", false},
      {"rewarded, kill switch", true, false, "ShowRewardedAd", true},
      {"rewarded, RemoveAds", false, true, "ShowRewardedAd", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AdsRig rig;
    AdsManager& m = rig.Manager();
    RewardCaller& caller = Caller(rig);
    rig.t.Advance(6);
    // The switches are set after the ads have loaded, so each row starts from the same loaded
    // state and tests only the show or hide itself.
    m.disableAds = c.disable;
    m.interstitialCooldownTimer = c.cooldown;
    rr::Clock::SetScale(0);  // the cooldown holds still
    SavedProgress::SetInt("RemoveAds", c.removed ? 1 : 0);
    // Loading can make calls of its own, such as a banner shown when it arrives, so only calls
    // beyond this count belong to the operation.
    const size_t before = rig.Records("call", c.call).size();
    const std::string what = c.name;
    if (what.starts_with("banner")) m.ShowBannerWithFallback();
    if (what.starts_with("mrec")) m.ShowMrecWithFallback();
    if (what.starts_with("hide banner")) m.HideBannerWithFallback();
    if (what.starts_with("hide mrec")) m.HideMrecWithFallback();
    if (what.starts_with("interstitial")) m.ShowInterstitialWithFallback_WithoutLoading();
    if (what.starts_with("app open")) m.ShowAppOpenWithFallback();
    if (what.starts_with("rewarded")) caller.Ask();
    // No frame has run since the operation, so the SDK call must have been made inside it.
    EXPECT_EQ(rig.Records("call", c.call).size() > before, c.expectCall);
    rr::Clock::SetScale(1);
    // Six seconds outlast the 5 s auto close, so an ad that opened is closed again before the rig
    // goes.
    rig.t.Advance(6);
  }
}

TEST(AdsFacade, WithNothingLoadedNothingShowsAndNoCallbackComes) {
  // Every format refuses to fill and the network is reported as gone, so neither network has
  // anything to offer.
  AdsRig rig(Config(kNoFill, kNoFill, kNoFill, kNoFill, R"(,"reachability":"none")"));
  AdsManager& m = rig.Manager();
  rr::SceneObject* canvas = rig.t.Create("LoadingCanvas");
  // Starts switched off, so that finding it active at the end would mean the request with loading
  // had left it on.
  canvas->SetActive(false);
  m.loadingCanvas = canvas;
  RewardCaller& caller = Caller(rig);
  rig.t.Advance(6);
  m.ShowInterstitialWithFallback_WithLoading();
  m.ShowInterstitialWithFallback_WithoutLoading();
  m.ShowAppOpenWithFallback();
  caller.Ask();
  rig.t.Advance(6);
  EXPECT_FALSE(canvas->ActiveSelf());
  EXPECT_TRUE(caller.succeeded.empty() && caller.failed.empty());
  EXPECT_FALSE(rig.Sdk().FullScreenOpen());
  // Offline: no AdMob view was made and the slots are as they were.
  EXPECT_FALSE(m.AdMobBannerLeftView);
  EXPECT_EQ(AdsManager::bannerLeftState.Get(), AdMobAdLoadState::NotLoaded);
  EXPECT_FALSE(rig.Records("call", "LoadInterstitial", "max").empty()) << "MAX requests still go out";
}

TEST(AdsFullScreen, AMaxInterstitialCloseHidesTheMrecReloadsAtOnceAndBringsTheBannerBack) {
  AdsRig rig;
  AdsManager& m = rig.Manager();
  rig.t.Advance(6);
  // Sets the stage for the close: an MREC on screen that it can hide, and a hidden banner whose
  // return shows up as a new ShowBanner call.
  m.ShowMrecWithFallback();
  m.HideBannerWithFallback();
  m.ShowInterstitialWithFallback_WithoutLoading();
  rig.t.Step(1);
  ASSERT_TRUE(rig.t.world().Suspended());
  while (rig.Sdk().FullScreenOpen()) rig.t.Step(1);
  // The frame of the close: Hidden -> LoadInterstitial and HideMRec in that frame.
  const uint64_t closeFrame = rr::Clock::FrameCount();
  auto loads = rig.Records("call", "LoadInterstitial");
  auto hides = rig.Records("call", "HideMRec");
  EXPECT_EQ(loads.back().frame, closeFrame);
  EXPECT_EQ(hides.back().frame, closeFrame);
  const size_t shows = rig.Records("call", "ShowBanner").size();
  // Fourteen frames are 0.28 s and the fifteenth makes 0.3 s, so the banner must still be missing
  // here and come back on exactly the next frame.
  rig.t.Step(14);
  EXPECT_EQ(rig.Records("call", "ShowBanner").size(), shows);
  rig.t.Step(1);
  ASSERT_EQ(rig.Records("call", "ShowBanner").size(), shows + 1);
  EXPECT_EQ(rig.Records("call", "ShowBanner").back().frame, closeFrame + 15);
  EXPECT_FALSE(m.IsAdShowing()) << "no app-open ad after the manager's own ad";
  EXPECT_TRUE(rig.Records("call", "ShowAppOpenAd").empty());
}

TEST(AdsFullScreen, AnAppOpenAdFourHoursOldIsRefusedByShowAdMobAppOpenYetShownByTheFacade) {
  // Fixes the wall clock before the rig exists, so the load time of the ad is measured on the same
  // clock that is moved later.
  rr::WallClock::StartAt(rr::WallClock::DaysFromCivil(2026, 12, 25) * 86400 + 9 * 3600);
  // MAX has no app-open ad to give, which leaves the AdMob one as the only ad the facade can show.
  AdsRig rig(R"({"max":{"formats":{"appOpen":{"script":["nofill","repeat-last"]}}}})");
  AdsManager& m = rig.Manager();
  rig.t.Advance(6);
  ASSERT_TRUE(m.appOpenAd);
  // 14,401 s, one second over four hours.
  rr::WallClock::Advance(4 * 3600 + 1);
  m.ShowAdMobAppOpen();
  rig.t.Step(1);
  EXPECT_FALSE(rig.Sdk().FullScreenOpen());
  // The same old ad passes here, because the facade's route does not refuse it for its age.
  m.ShowAppOpenWithFallback();
  rig.t.Step(1);
  EXPECT_TRUE(rig.Sdk().FullScreenOpen());
  // The wall clock is static, so later tests would otherwise keep the fixed time.
  rr::WallClock::UseSystem();
}

TEST(AdsBanners, EdgeCasesOfTheStrip) {
  {  // The MAX banner loads after the game hid the banner: shown again, the AdMob banners hidden.
    AdsRig rig(R"({"max":{"formats":{"banner":{"latencyMs":3000}}}})");
    AdsManager& m = rig.Manager();
    // After 2 s the 3 s load is still under way, so the hide comes before the banner arrives; by 6
    // s it has loaded.
    rig.t.Advance(2);
    m.HideBannerWithFallback();
    rig.t.Advance(4);
    EXPECT_TRUE(m.MaxBannerAdLoaded);
    auto views = rr::MaxSdk::AdViews();
    auto banner = std::find_if(views.begin(), views.end(), [](const auto& v) { return v.format == "banner"; });
    ASSERT_NE(banner, views.end());
    EXPECT_TRUE(banner->visible);
    EXPECT_FALSE(m.AdMobBannerLeftView->Visible());
  }
  {  // Left fills, right fails: the strip still shows, with the left banner (and the empty right).
    // MAX gives no banner, so the AdMob strip takes over, and the script for the unit "right"
    // makes only that half fail.
    AdsRig rig(R"({"max":{"formats":{"banner":{"script":["nofill","repeat-last"]}}},
                   "admob":{"formats":{"banner":{"units":{"right":{"script":["nofill"]}}}}}})");
    AdsManager& m = rig.Manager();
    // The unit ids are set before any time passes, so the loads go out with them and the script
    // can single out the right banner.
    m.testAds = false;
    m.adMobIds.AdmobBannerLeftId = "left";
    m.adMobIds.AdmobBannerRightId = "right";
    rig.t.Advance(6);
    // One filled half is enough for the strip to count as loaded.
    EXPECT_TRUE(m.AdMobBannerAdLoaded);
    EXPECT_EQ(AdsManager::bannerRightState.Get(), AdMobAdLoadState::NoFill);
    m.ShowBannerWithFallback();
    EXPECT_TRUE(m.AdMobBannerLeftView->Visible());
    EXPECT_TRUE(m.AdMobBannerRightView->Visible());
    EXPECT_TRUE(m.IsAnyBannerShowing);
    EXPECT_EQ(rig.t.log().Count("AdMob Banner Right Failed With Response : Code: 3, Message: No fill"), 1);
  }
  {  // Before the AdMob initialisation nothing AdMob shows.
    AdsRig rig;
    AdsManager& m = rig.Manager();
    rig.t.Step(2);
    // Turned off by hand after start-up, with a view put in place, so the missing initialisation
    // is the only thing that can stop the show.
    m.isAdMobInitialized = false;
    m.AdMobBannerLeftView = std::make_shared<rr::BannerView>("x", rr::AdSize::Banner(), rr::AdPosition::TopLeft);
    // Hidden first, so a visible view afterwards could only be the work of the call below.
    m.AdMobBannerLeftView->Hide();
    m.ShowAdMobBannerLeft();
    EXPECT_FALSE(m.AdMobBannerLeftView->Visible());
  }
}

}  // namespace

namespace {

class ThrowingCaller : public rr::Component {
 public:
  // Stands for game code that fails while it is being paid its reward.
  void OnSucceeded() { throw std::runtime_error("wallet closed"); }
  void OnFailed() {}
  static void Reflect(rr::TypeBuilder<ThrowingCaller>&) {}
};

TEST(AdsKeptAsWritten, KillSwitchLetsALoadingMaxBannerShowTimeScaleZeroHoldsRetriesAndAThrowingCallbackIsLogged) {
  {
    AdsRig rig(R"({"max":{"formats":{"banner":{"latencyMs":2000}}}})");
    AdsManager& m = rig.Manager();
    // Set before the 2 s load has finished, so the banner arrives with the kill switch already on.
    m.disableAds = true;
    rig.t.Advance(6);
    EXPECT_TRUE(m.IsAnyBannerShowing) << "the loaded event shows the banner whatever the kill switch";
  }
  {
    // The first load fails at once and the second would fill, so the load count tells whether the
    // retry has gone out.
    AdsRig rig(R"({"max":{"formats":{"interstitial":{"latencyMs":0,"script":["nofill","fill"]}}}})");
    AdsManager& m = rig.Manager();
    rig.t.Advance(2);
    rr::Clock::SetScale(0);
    rig.t.Advance(10);
    EXPECT_EQ(rig.Records("call", "LoadInterstitial").size(), 1u) << "the retry waits for game time";
    rr::Clock::SetScale(1);
    // Slightly more than the whole first backoff of 2 s, so the retry is due however little of it
    // had passed before the clock was stopped.
    rig.t.Advance(2.1);
    EXPECT_EQ(rig.Records("call", "LoadInterstitial").size(), 2u);
    EXPECT_TRUE(m.isInterstitialReady);
  }
  {
    AdsRig rig;
    rig.Manager();
    rr::TypeRegistry::Instance().Add<ThrowingCaller>("ThrowingCaller");
    auto* c = rig.t.Create("Thrower")->AddComponent<ThrowingCaller>();
    rig.t.Advance(6);
    AdsManager::Instance->ShowRewardedWithFallback({c, &ThrowingCaller::OnSucceeded}, {c, &ThrowingCaller::OnFailed});
    // Long enough for the 5 s auto close and the grant. The exception must be caught and logged
    // there; if it got out of the frame, this call would throw and the test would fail.
    rig.t.Advance(7);
    EXPECT_EQ(rig.t.log().Count("Reward Grant Error: wallet closed"), 1);
  }
}

}  // namespace
