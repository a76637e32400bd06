// The connectivity check against a local web server: what counts as available, a silent
// server read as unavailable after the timeout while a windowed game goes on, a result for a
// check that has gone dropped; and the ad-not-available message's 2 s.
#include "AdsRig.hpp"
#include "ads/InternetCheck.hpp"
#include "platform/services/HttpClient.hpp"
#include "support/LocalWebServer.hpp"

#include <gmock/gmock.h>

#include <chrono>
#include <thread>

namespace {

using rr::test::LocalWebServer;

std::string Probe(const std::string& url, int timeoutMs = 1000) {
  return R"({"connectivity":{"probeUrl":")" + url + R"(","timeoutMs":)" + std::to_string(timeoutMs) + "}}";
}

TEST(InternetCheck, AvailableMeansConnectedWithAStatusBelow400) {
  LocalWebServer& s = LocalWebServer::Get();
  ASSERT_TRUE(s.Ok());
  struct Case {
    std::string url;
    bool available;
  };
  const Case cases[] = {
      {LocalWebServer::Url(s.http, "/"), true},        {LocalWebServer::Url(s.http, "/missing"), false},
      {LocalWebServer::Url(s.http, "/broken"), false}, {LocalWebServer::Url(s.http, "/moved"), true},
      {LocalWebServer::Url(s.closed, "/"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    AdsRig rig(Probe(c.url));
    auto* check = rig.t.Create("Net")->AddComponent<InternetCheck>();
    check->isNetAvailable = !c.available;  // the probe's result replaces it
    rig.t.Step(3);
    EXPECT_EQ(check->isNetAvailable, c.available);
    EXPECT_EQ(InternetCheck::NetworkAvailable(), c.available);
  }
}

TEST(InternetCheck, ProbesEveryFiveSecondsAndHeadlessWithoutAnAddressNeverAsks) {
  LocalWebServer& s = LocalWebServer::Get();
  {
    AdsRig rig(Probe(LocalWebServer::Url(s.http, "/ok-then-500/2/probe")));
    auto* check = rig.t.Create("Net")->AddComponent<InternetCheck>();
    EXPECT_FALSE(check->isNetAvailable) << "false until the first probe completes";
    rig.t.Advance(1);
    EXPECT_TRUE(check->isNetAvailable);
    rig.t.Advance(8.9);  // the second probe, at 5 s
    EXPECT_TRUE(check->isNetAvailable);
    rig.t.Advance(0.2);  // the third, at 10 s, gets a 500
    EXPECT_FALSE(check->isNetAvailable);
  }
  AdsRig quiet;
  auto* check = quiet.t.Create("Net")->AddComponent<InternetCheck>();
  quiet.t.Advance(11);
  EXPECT_FALSE(check->isNetAvailable);
  EXPECT_EQ(rr::HttpClient::Of(quiet.t.world()).Pending(), 0u);
}

TEST(InternetCheck, ASilentServerReadsFalseAfterTheTimeoutWhileWindowedFramesGoOn) {
  LocalWebServer& s = LocalWebServer::Get();
  rr::test::TestWorld t(rr::test::TestWorldOptions{.deterministic = false});
  ASSERT_TRUE(t.ConfigureAds(Probe(LocalWebServer::Url(s.silent, "/"), 300)));
  auto* check = t.Create("Net")->AddComponent<InternetCheck>();
  check->isNetAvailable = true;
  const auto start = std::chrono::steady_clock::now();
  t.world().Frame(10000);  // starts the check: the probe is asked for and the frame returns
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
  int frames = 0;
  while (check->isNetAvailable && std::chrono::steady_clock::now() - start < std::chrono::seconds(3)) {
    t.world().Frame(10000);
    ++frames;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(check->isNetAvailable);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
  EXPECT_GT(frames, 3);
}

TEST(InternetCheck, AResultForACheckThatHasGoneIsDropped) {
  LocalWebServer& s = LocalWebServer::Get();
  AdsRig rig(Probe(LocalWebServer::Url(s.http, "/")));
  auto* check = rig.t.Create("Net")->AddComponent<InternetCheck>();
  rig.t.Step(1);  // asked
  ASSERT_EQ(rr::HttpClient::Of(rig.t.world()).Pending(), 1u);
  rig.t.world().DestroyImmediate(&check->Owner());
  EXPECT_FALSE(InternetCheck::Instance);
  rig.t.Step(2);
  EXPECT_EQ(rr::HttpClient::Of(rig.t.world()).Pending(), 0u);
}

TEST(InternetCheck, TheMessageStaysTwoSecondsAfterTheLastFailAd) {
  AdsRig rig;
  auto* check = rig.t.Create("Net")->AddComponent<InternetCheck>();
  rr::SceneObject* message = rig.t.Create("AdNotAvailable");
  message->SetActive(false);
  check->adsnotavail = message;
  rig.t.Step(1);
  check->FailAd();
  EXPECT_TRUE(message->ActiveSelf());
  rig.t.Advance(1);
  check->FailAd();
  rig.t.Advance(1.9);
  EXPECT_TRUE(message->ActiveSelf());
  rig.t.Advance(0.2);
  EXPECT_FALSE(message->ActiveSelf());
  // Without a message object it only hides the MREC.
  check->adsnotavail = nullptr;
  check->FailAd();
  rig.t.Advance(2.1);
}

}  // namespace
