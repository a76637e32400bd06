// GET requests against a local server (python's http.server, plus a 301, a 500 and a socket that
// never answers): statuses reported as they come, redirects not followed, failures and timeouts
// told apart; results delivered on the main thread in a later frame, dropped once the requester
// has gone.
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/services/HttpClient.hpp"
#include "support/LocalWebServer.hpp"
#include "support/TestWorld.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

namespace rr::test {
namespace {

using namespace std::chrono_literals;
using Ms = std::chrono::milliseconds;

class HttpClientTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    LocalWebServer& server = LocalWebServer::Get();
    ASSERT_TRUE(server.Ok()) << "the test server (python3) did not start";
    http_ = server.http;
    silent_ = server.silent;
    closed_ = server.closed;
    https_ = server.https;
  }
  static std::string Url(int port, const std::string& path) { return LocalWebServer::Url(port, path); }

  static inline int http_ = 0, silent_ = 0, closed_ = 0, https_ = 0;
};

// Runs a world of its own (headless or windowed) in a temp dir.
struct OwnWorld {
  explicit OwnWorld(bool deterministic) {
    WorldOptions w;
    w.dataDir = (dir.Path() / "data").string();
    w.assetsDir = (dir.Path() / "assets").string();
    std::filesystem::create_directories(w.assetsDir);
    w.deterministic = deterministic;
    world = std::make_unique<World>(w);
  }
  TempDir dir;
  std::unique_ptr<World> world;
};

TEST_F(HttpClientTest, StatusesComeBackAsTheyAreAndFailuresAreToldApart) {
  struct Case {
    std::string url;
    int status;
    std::string body;
    bool failed, timedOut;
  };
  const Case cases[] = {
      {Url(http_, "/"), 200, "ok", false, false},
      {Url(http_, "/?q=1#part"), 200, "ok", false, false},
      {Url(http_, "/missing"), 404, "", false, false},
      {Url(http_, "/broken"), 500, "", false, false},
      {Url(http_, "/moved"), 301, "", false, false},  // not followed
      {Url(closed_, "/"), 0, "", true, false},
      {Url(silent_, "/"), 0, "", true, true},
      {"ftp://127.0.0.1:" + std::to_string(http_) + "/", 0, "", true, false},
      {Url(http_, "/a b"), 0, "", true, false},
      {Url(http_, "/\r\nX-Injected: 1"), 0, "", true, false},
      {"http:///", 0, "", true, false},
  };
  OwnWorld w(true);
  HttpClient& client = HttpClient::Of(*w.world);
  w.world->Step(1);
  std::vector<std::optional<HttpResult>> got(std::size(cases));
  std::vector<uint64_t> frames(std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i)
    client.Get(cases[i].url, Ms(300), [&, i](const HttpResult& r) {
      got[i] = r;
      frames[i] = w.world->Clock().frame;
    });
  EXPECT_EQ(client.Pending(), std::size(cases));
  for (const auto& g : got) EXPECT_FALSE(g.has_value());  // never inside the call
  const uint64_t next = w.world->Clock().frame + 1;
  w.world->Step(1);  // headless: the first frame after the requests has them all
  EXPECT_EQ(client.Pending(), 0u);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    ASSERT_TRUE(got[i].has_value()) << c.url;
    EXPECT_EQ(frames[i], next) << c.url;
    EXPECT_EQ(got[i]->status, c.status) << c.url;
    if (!c.body.empty()) {
      EXPECT_EQ(got[i]->body, c.body) << c.url;
    }
    EXPECT_EQ(!got[i]->error.empty(), c.failed) << c.url << ": " << got[i]->error;
    EXPECT_EQ(got[i]->timedOut, c.timedOut) << c.url << ": " << got[i]->error;
    EXPECT_EQ(got[i]->Ok(), c.status == 200) << c.url;
  }
}

// A windowed run never waits: the request to a silent socket returns at once, frames go on, and
// its timeout comes once the time is up.
TEST_F(HttpClientTest, AWindowedRunGoesOnWhileTheWorkerWaits) {
  OwnWorld w(false);
  HttpClient& client = HttpClient::Of(*w.world);
  w.world->Step(1);
  std::optional<HttpResult> got;
  const auto start = std::chrono::steady_clock::now();
  client.Get(Url(silent_, "/"), Ms(300), [&](const HttpResult& r) { got = r; });
  std::optional<HttpResult> quick;
  client.Get(Url(http_, "/"), Ms(2000), [&](const HttpResult& r) { quick = r; });
  int frames = 0;
  while (!got && std::chrono::steady_clock::now() - start < 5s) {
    w.world->Frame(10000);
    ++frames;
    std::this_thread::sleep_for(10ms);
  }
  const auto waited = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(got.has_value());
  EXPECT_TRUE(got->timedOut) << got->error;
  EXPECT_EQ(got->status, 0);
  EXPECT_GE(waited, 300ms);
  EXPECT_GT(frames, 3);
  // One worker: the second request was made after the first ended.
  for (int i = 0; i < 300 && !quick; ++i) {
    w.world->Frame(10000);
    std::this_thread::sleep_for(10ms);
  }
  ASSERT_TRUE(quick.has_value());
  EXPECT_EQ(quick->status, 200);
}

class Requester : public Component {
 public:
  std::shared_ptr<int> alive = std::make_shared<int>(0);
  int results = 0;
  static inline int heard = 0;  // results delivered to any requester
  void Ask(const std::string& url) {
    HttpClient::Of(World::Current())
        .Get(
            url, Ms(300),
            [this](const HttpResult&) {
              ++heard;
              ++results;
            },
            alive);
  }
  void OnDestroy() override { alive.reset(); }
  static void Reflect(TypeBuilder<Requester>&) {}
};

TEST_F(HttpClientTest, AResultForARequesterThatHasGoneIsDropped) {
  TypeRegistry::Instance().Add<Requester>("HttpRequester");
  Requester::heard = 0;
  OwnWorld w(true);
  auto* kept = w.world->CreateObject("Kept")->AddComponent<Requester>();
  auto* gone = w.world->CreateObject("Gone")->AddComponent<Requester>();
  w.world->Step(1);
  kept->Ask(Url(http_, "/"));
  gone->Ask(Url(http_, "/"));
  w.world->DestroyImmediate(&gone->Owner());
  w.world->Step(2);
  EXPECT_EQ(kept->results, 1);
  EXPECT_EQ(Requester::heard, 1);
  EXPECT_EQ(HttpClient::Of(*w.world).Pending(), 0u);
}

// An https server whose certificate nobody vouches for is not trusted: no response is reported.
TEST_F(HttpClientTest, AnHttpsPeerIsChecked) {
  ASSERT_NE(https_, 0) << "openssl (a package the test scripts install) could not make a certificate";
  OwnWorld w(true);
  std::optional<HttpResult> got;
  HttpClient::Of(*w.world).Get("https://127.0.0.1:" + std::to_string(https_) + "/", Ms(2000),
                               [&](const HttpResult& r) { got = r; });
  w.world->Step(1);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->status, 0);
  EXPECT_FALSE(got->timedOut);
  EXPECT_EQ(got->error, "SSLServerVerification");
}

// Ending the run does not wait for a request in flight.
TEST_F(HttpClientTest, TearingDownDoesNotWaitForTheWorker) {
  const auto start = std::chrono::steady_clock::now();
  {
    OwnWorld w(false);
    HttpClient::Of(*w.world).Get(Url(silent_, "/"), Ms(20000), [](const HttpResult&) { FAIL() << "delivered"; });
    w.world->Step(2);
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
}

}  // namespace
}  // namespace rr::test
