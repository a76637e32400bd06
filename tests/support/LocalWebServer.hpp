// A web server on 127.0.0.1 for tests, run by python3 for the whole test program: it serves
// the files written under Root(), answers "/moved" with a 301 (to "/"), "/broken" with a 500
// and "/ok-then-500/N/..." with a 200 for the first N requests of that path and a 500 after.
// Beside it: a port that accepts connections but never answers, a closed port, and (when the
// openssl command can make a certificate) an https server with a self-signed certificate.
#pragma once

#include <filesystem>
#include <string>

namespace rr::test {

class LocalWebServer {
 public:
  // The program's server, started on first use; false from Ok() when it could not start.
  static LocalWebServer& Get();
  bool Ok() const { return http > 0; }
  const std::filesystem::path& Root() const { return root_; }
  // A file served at "/" + name.
  void Write(const std::string& name, const std::string& text) const;
  static std::string Url(int port, const std::string& path) {
    return "http://127.0.0.1:" + std::to_string(port) + path;
  }

  int http = 0, silent = 0, closed = 0, https = 0;

 private:
  LocalWebServer();
  std::filesystem::path dir_, root_;
  int pid_ = 0;
  friend struct LocalWebServerStopper;
};

}  // namespace rr::test
