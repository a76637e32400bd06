/*
 * Runs a python3 child process as a web server for the tests and reports its ports to C++ through
 * a small file. The first Get() makes a temporary directory, spawns the script with the site
 * folder as its working directory and waits for the ports file. That file carries four port
 * numbers, and until they are read the fields stay 0, which is how Ok() tells that the start
 * failed. A second static, the stopper, ends the child and deletes the directory at program exit.
 */
#include "support/LocalWebServer.hpp"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

extern char** environ;

namespace rr::test {

namespace {

// Writes "<http port> <silent port> <closed port> <https port>" to the ports file once listening.
constexpr const char* kServer = R"PY(
import http.server, socket, sys, threading
counts = {}
lock = threading.Lock()
class Handler(http.server.SimpleHTTPRequestHandler):
    def do_GET(self):
        if self.path == '/moved':
            self.send_response(301); self.send_header('Location', '/'); self.end_headers()
        elif self.path == '/broken':
            self.send_error(500)
        elif self.path.startswith('/ok-then-500/'):
            with lock:
                counts[self.path] = counts.get(self.path, 0) + 1
                n = counts[self.path]
            if n <= int(self.path.split('/')[2]):
                self.send_response(200); self.send_header('Content-Length', '2'); self.end_headers()
                self.wfile.write(b'ok')
            else:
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
    subprocess.run(['openssl', 'req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-keyout', '../key.pem', '-out',
                    '../cert.pem', '-days', '1', '-subj', '/CN=127.0.0.1'], check=True, capture_output=True)
    secure = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER); context.load_cert_chain('../cert.pem', '../key.pem')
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

}  // namespace

// Stops the server when the test program ends.
struct LocalWebServerStopper {
  // Runs before the server object is destroyed, because statics go in reverse order of
  // construction, so pid_ and dir_ can still be read here.
  ~LocalWebServerStopper() {
    // A pid of 0 means nothing was spawned, and kill with 0 would signal the test program's own
    // process group.
    if (server && server->pid_ > 0) {
      kill(server->pid_, SIGTERM);
      // Reaps the child and makes sure it has ended before its working directory is deleted.
      waitpid(server->pid_, nullptr, 0);
      std::error_code ec;
      std::filesystem::remove_all(server->dir_, ec);
    }
  }
  LocalWebServer* server = nullptr;
};

LocalWebServer& LocalWebServer::Get() {
  static LocalWebServer server;
  static LocalWebServerStopper stopper{&server};
  return server;
}

// Each early return leaves the ports at 0, so Ok() is false.
LocalWebServer::LocalWebServer() {
  char pattern[] = "/tmp/rr-web-XXXXXX";
  if (!mkdtemp(pattern)) return;
  dir_ = pattern;
  root_ = dir_ / "site";
  std::filesystem::create_directories(root_);
  std::ofstream(root_ / "index.html") << "ok";
  const std::string portsFile = (dir_ / "ports").string();
  std::string python = "python3", dashC = "-c", script = kServer, file = portsFile;
  // posix_spawnp wants mutable char pointers, hence the named strings, which must outlive the
  // call. With -c, the ports file becomes sys.argv[1] in the script.
  char* argv[] = {python.data(), dashC.data(), script.data(), file.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The handler serves its working directory, so only the site folder is visible; the key and
  // certificate go one level up, into dir_.
  posix_spawn_file_actions_addchdir_np(&actions, root_.c_str());
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, "python3", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return;
  pid_ = pid;
  // Waits at most 1000 × 10 ms = 10 s. The script renames a finished .part file into place, so
  // once the name exists all four numbers are in it.
  for (int i = 0; i < 1000 && !std::filesystem::exists(portsFile); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::ifstream in(portsFile);
  in >> http >> silent >> closed >> https;
}

void LocalWebServer::Write(const std::string& name, const std::string& text) const {
  std::ofstream(root_ / name, std::ios::binary) << text;
}

}  // namespace rr::test
