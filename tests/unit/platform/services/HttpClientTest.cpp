// GET requests against a local server (python's http.server, plus a 301, a 500 and a socket that
// never answers): statuses reported as they come, redirects not followed, failures and timeouts
// told apart; results delivered on the main thread in a later frame, dropped once the requester
// has gone.
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/services/HttpClient.hpp"
#include "support/TestWorld.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

extern char** environ;

namespace rr::test {
namespace {

using namespace std::chrono_literals;
using Ms = std::chrono::milliseconds;

// The server writes "<http port> <silent port> <closed port> <https port>" to the ports file once
// listening; the https one (a self-signed certificate) is 0 when no certificate could be made.
constexpr const char* kServer = R"PY(
import http.server, socket, sys, threading
class Handler(http.server.SimpleHTTPRequestHandler):
    def do_GET(self):
        if self.path == '/moved':
            self.send_response(301); self.send_header('Location', '/'); self.end_headers()
        elif self.path == '/broken':
            self.send_error(500)
        else:
            super().do_GET()
    def log_message(self, *args):
        pass
server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
silent = socket.socket(); silent.bind(('127.0.0.1', 0)); silent.listen(16)
closed = socket.socket(); closed.bind(('127.0.0.1', 0)); closed_port = closed.getsockname()[1]; closed.close()
https_port = 0
try:
    import ssl, subprocess
    subprocess.run(['openssl', 'req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-keyout', 'key.pem', '-out',
                    'cert.pem', '-days', '1', '-subj', '/CN=127.0.0.1'], check=True, capture_output=True)
    secure = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER); context.load_cert_chain('cert.pem', 'key.pem')
    secure.socket = context.wrap_socket(secure.socket, server_side=True)
    https_port = secure.server_address[1]
    threading.Thread(target=secure.serve_forever, daemon=True).start()
except Exception:
    pass
with open(sys.argv[1] + '.part', 'w') as f:
    f.write('%d %d %d %d' % (server.server_address[1], silent.getsockname()[1], closed_port, https_port))
import os; os.rename(sys.argv[1] + '.part', sys.argv[1])
server.serve_forever()
)PY";

class HttpClientTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir();
    const auto root = dir_->Path() / "site";
    std::filesystem::create_directories(root);
    std::ofstream(root / "index.html") << "ok";
    const std::string portsFile = (dir_->Path() / "ports").string();
    std::string python = "python3", dashC = "-c", script = kServer, file = portsFile;
    char* argv[] = {python.data(), dashC.data(), script.data(), file.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, root.c_str());
    const int rc = posix_spawnp(&server_, "python3", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_EQ(rc, 0) << "python3 could not be started";
    for (int i = 0; i < 1000 && !std::filesystem::exists(portsFile); ++i) std::this_thread::sleep_for(10ms);
    std::ifstream in(portsFile);
    in >> http_ >> silent_ >> closed_ >> https_;
    ASSERT_GT(http_, 0) << "the test server did not start";
  }
  static void TearDownTestSuite() {
    if (server_ > 0) {
      kill(server_, SIGTERM);
      waitpid(server_, nullptr, 0);
    }
    delete dir_;
  }
  static std::string Url(int port, const std::string& path) {
    return "http://127.0.0.1:" + std::to_string(port) + path;
  }

  static inline TempDir* dir_ = nullptr;
  static inline pid_t server_ = 0;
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
