// The reports of a paid MAX impression: "impressionCall", then "ad_impression" (AdMob's revenue
// halved for its exact names), then the attribution record with the format's ad type and the
// eCPM never halved; an impression without information reports nothing. And the attribution
// service's start-up lines.
#include "AdsRig.hpp"
#include "ads/InitSolarEngineSdk.hpp"
#include "platform/services/AnalyticsSink.hpp"

#include <gmock/gmock.h>

namespace {

using rr::MaxSdk;

// Every format earns nothing by itself, so the only reports are the test's own.
constexpr const char* kNoRevenue = R"({"max":{"formats":{"banner":{"revenue":0},"mrec":{"revenue":0},
  "interstitial":{"revenue":0},"rewarded":{"revenue":0},"appOpen":{"revenue":0}}}})";

// Gives the events from index from on as JSON lines, each cut to begin at its "source" key.
// Callers note the size of the event list before they act and pass it in, which keeps start-up
// reports out of the comparison. A line without that key would make substr throw, as find then
// returns npos.
std::vector<std::string> Lines(const std::vector<rr::AnalyticsEvent>& events, size_t from) {
  std::vector<std::string> out;
  for (size_t i = from; i < events.size(); ++i) {
    std::string line = rr::AnalyticsSink::ToJsonLine(events[i]);
    out.push_back(line.substr(line.find("\"source\"")));  // the time varies
  }
  return out;
}

// Raises the paid event by hand for each format and compares the reports as text. The manager has
// to exist and have run first, because its handlers are what turn the event into reports.
TEST(RevenueReports, EachPaidImpressionSendsTheEventThenTheRecordWithItsFormatsAdType) {
  AdsRig rig(kNoRevenue);
  rig.Manager();
  rig.t.Advance(4);  // every handler registered
  // A row sets either full or view and leaves the other null, since the two kinds of event group
  // have different types. The expected value and ecpm are strings because they are matched as JSON
  // text, where 2.0 and 2 differ.
  struct Case {
    MaxSdk::FullScreenEvents* full;
    MaxSdk::AdViewEvents* view;
    const char* format;
    std::string network;
    double revenue;
    std::string value, ecpm;
    int adType;
  };
  // The eCPM is the revenue times 1000, so 0.002 gives 2.0 and 0.0123 gives 12.3. The value is
  // halved from 0.002 to 0.001 for "Google AdMob", for the same name with a trailing space and for
  // "AdMob", but the lower-case "google admob" keeps 0.002: the match is case-sensitive.
  const Case cases[] = {
      {&MaxSdk::Rewarded, nullptr, "REWARDED", "Google AdMob", 0.002, "0.001", "2.0", 1},
      {&MaxSdk::Interstitial, nullptr, "INTER", "Google AdMob ", 0.002, "0.001", "2.0", 3},
      {nullptr, &MaxSdk::Banner, "BANNER", "AdMob", 0.002, "0.001", "2.0", 5},
      {nullptr, &MaxSdk::MRec, "MREC", "google admob", 0.002, "0.002", "2.0", 10},
      {&MaxSdk::AppOpen, nullptr, "APPOPEN", "AppLovin", 0.0123, "0.0123", "12.3", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    // Events pile up over the rows in one list, so each row looks only at what its own Raise
    // added.
    const size_t before = rig.t.AnalyticsEvents().size();
    const MaxSdk::AdInfo info{"unit-" + std::string(c.format), c.format, c.network, "", c.revenue};
    if (c.full) c.full->OnAdRevenuePaidEvent.Raise(info.adUnitIdentifier, info);
    else c.view->OnAdRevenuePaidEvent.Raise(info.adUnitIdentifier, info);
    const std::string unit = info.adUnitIdentifier;
    // ElementsAre fixes both the order and the number of lines, so a fourth report fails the row
    // as well as a missing one.
    EXPECT_THAT(Lines(rig.t.AnalyticsEvents(), before),
                ::testing::ElementsAre(
                    R"("source":"firebase","name":"impressionCall","params":{}})",
                    R"("source":"firebase","name":"ad_impression","params":{"ad_platform":"AppLovin","ad_source":")" +
                        c.network + R"(","ad_unit_name":")" + unit + R"(","ad_format":")" + c.format + R"(","value":)" +
                        c.value + R"(,"currency":"USD"}})",
                    R"("source":"solarengine","name":"ad_impression","params":{"adNetwork":")" + c.network +
                        R"(","mediationPlatform":"MAX","adId":")" + unit + R"(","adType":)" + std::to_string(c.adType) +
                        R"(,"ecpm":)" + c.ecpm + R"(,"currency":"USD","rendered":true}})"));
  }
  // Without the impression's information: nothing.
  const size_t before = rig.t.AnalyticsEvents().size();
  // The unit id alone is not enough: with a default AdInfo even the impressionCall event stays
  // out.
  MaxSdk::Interstitial.OnAdRevenuePaidEvent.Raise("unit", MaxSdk::AdInfo{});
  EXPECT_EQ(rig.t.AnalyticsEvents().size(), before);
}

// Here the revenue comes from the configured format through a really shown ad instead of a raised
// event. 0.004 from AdMob is halved to 0.002 for firebase, while the eCPM stays at 4.0.
TEST(RevenueReports, AShownFullScreenAdsOwnRevenueIsReportedOnceTheGameResumes) {
  AdsRig rig(R"({"max":{"formats":{"interstitial":{"revenue":0.004,"network":"AdMob"}}}})");
  AdsManager& m = rig.Manager();
  rig.t.Advance(4);
  const size_t before = rig.t.AnalyticsEvents().size();
  m.ShowInterstitialWithFallback_WithoutLoading();
  rig.t.Advance(6);
  std::vector<std::string> values;
  for (size_t i = before; i < rig.t.AnalyticsEvents().size(); ++i) {
    const auto& e = rig.t.AnalyticsEvents()[i];
    // Both services name their event ad_impression, so the source decides which key holds the
    // amount. The impressionCall event is filtered out by its name.
    if (e.name == "ad_impression") values.push_back(e.source + " " + e.Text(e.source == "firebase" ? "value" : "ecpm"));
  }
  EXPECT_THAT(values, ::testing::ElementsAre("firebase 0.002", "solarengine 4.0"));
}

// An empty configuration gives code 0 and organic attribution data. With an attribution code of
// 1003 the error line is expected in place of the data.
TEST(AttributionStart, TheInitCodeAndTheAttributionDataOrItsErrorAreLogged) {
  struct Case {
    const char* json;
    std::vector<std::string> logged;
  };
  const Case cases[] = {
      {"{}", {"initialization Success: 0", R"(attSuccessCallback ={"campaign":"","channel":"organic"})"}},
      {R"({"solarEngine":{"initCode":101,"attribution":1003}})", {"initialization Success: 101", "errorCode = 1003"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    AdsRig rig(c.json);
    auto* sdk = rig.t.Create("Services")->AddComponent<InitSolarEngineSdk>();
    sdk->AppKey = "rigrun-desktop";
    rig.t.Advance(0.2);
    // A count of exactly 1 also catches a callback that runs twice.
    for (const auto& line : c.logged) EXPECT_EQ(rig.t.log().Count(line), 1) << line;
  }
}

}  // namespace
