// Plain GET requests over http and https, made on one worker thread of the client's own.
//
// Get returns at once; the result comes back on the main thread, in the input phase of a later
// frame, never inside the call. Redirects are not followed (a 301 is reported as status 301).
// The worker makes one request at a time, in order; each has a timeout, counted from when the
// worker takes it up: past it the result is a timeout, whatever the worker is still doing. A
// result whose requester has gone (its `alive` expired) is dropped. Each request and each
// delivered result is a line of the ad SDKs' trace (sdk "http") when tracing.
//
// Frames never wait for the worker, except in deterministic (headless) runs: there the first
// frame after the Get waits for the worker (at most the timeout of each request before it and
// its own), so results land at the same virtual time every run. Tearing the client down never
// waits for the worker.
#pragma once

#include "platform/engine/core/World.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rr {

struct HttpResult {
  int status = 0;     // the response's status; 0 when none came
  std::string body;   // the response's body
  std::string error;  // empty when a response came; else what went wrong
  bool timedOut = false;
  bool Ok() const { return status >= 200 && status < 300; }
};

class HttpClient : public WorldSystem {
 public:
  // The world's client, added when missing.
  static HttpClient& Of(World& world);
  ~HttpClient() override;

  // With the other input-phase services.
  int Order() const override { return 100; }
  void BeginFrame() override;

  // Starts a GET of `url` (http or https with a host; no whitespace or control characters,
  // else the result is an error without any request). `done` runs on the main thread with the
  // result, unless `alive` has expired by then (an empty `alive` never expires).
  void Get(std::string url, std::chrono::milliseconds timeout, std::function<void(const HttpResult&)> done,
           std::weak_ptr<const void> alive = {});
  // Requests whose result has not been delivered or dropped yet.
  size_t Pending() const { return pending_.size(); }

  struct Job;
  struct Worker;

 private:
  explicit HttpClient(World& world);
  struct Request {
    std::shared_ptr<Job> job;
    uint64_t postedFrame;
    std::function<void(const HttpResult&)> done;
    std::weak_ptr<const void> alive;
    bool tracked;
  };
  void Deliver(Request& request, const HttpResult& result);

  World& world_;
  std::shared_ptr<Worker> worker_;
  std::vector<Request> pending_;
};

}  // namespace rr
