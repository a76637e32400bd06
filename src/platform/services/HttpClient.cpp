/*
 * Runs GET requests on a detached worker thread and hands their results back on the main thread.
 * Get queues a shared Job for the worker and keeps a matching Request in `pending_`; the worker
 * fills in the Job, and BeginFrame collects it and passes it to Deliver. The worker's mutex guards
 * the queue and each Job's progress, deadline and result, while `pending_` is used without it and
 * so belongs to the main thread.
 */
#include "platform/services/HttpClient.hpp"

#include "platform/engine/core/Log.hpp"
#include "platform/services/ServiceQueue.hpp"

#include <httplib.h>

#include <cctype>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace rr {

namespace {

using SteadyClock = std::chrono::steady_clock;

// How long past a request's timeout the main thread still waits for the worker's own answer.
constexpr std::chrono::milliseconds kGrace{50};

// Only `text` is lowered, so `prefix` must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

// Splits an http or https address into "scheme://host[:port]" and the path with its query (the
// fragment left off); false for anything else, or with whitespace or control characters.
bool SplitAddress(std::string_view url, std::string& origin, std::string& path) {
  for (char c : url)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
  size_t hostAt = 0;
  if (StartsWithNoCase(url, "https://")) hostAt = 8;
  else if (StartsWithNoCase(url, "http://")) hostAt = 7;
  else return false;
  // With no delimiter the search gives npos, and the minimum turns that into the end of the
  // address.
  const size_t hostEnd = std::min(url.find_first_of("/?#", hostAt), url.size());
  if (hostEnd == hostAt) return false;
  // Drops the "://": for https, 8 - 3 leaves the five letters of the scheme.
  origin = std::string(url.substr(0, hostAt - 3));
  for (char& c : origin) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  origin += "://";
  origin += url.substr(hostAt, hostEnd - hostAt);
  std::string_view rest = url.substr(hostEnd);
  rest = rest.substr(0, std::min(rest.find('#'), rest.size()));
  path = rest.empty() || rest[0] != '/' ? "/" + std::string(rest) : std::string(rest);
  return true;
}

// Connecting, reading and writing each get all the time that is left, so a request can outlast its
// deadline; BeginFrame therefore keeps its own limit. The floor of 1000 microseconds keeps the
// timeouts above zero.
void SetTimeouts(httplib::Client& client, SteadyClock::duration left) {
  const auto us = std::max<int64_t>(1000, std::chrono::duration_cast<std::chrono::microseconds>(left).count());
  const time_t sec = static_cast<time_t>(us / 1000000), usec = static_cast<time_t>(us % 1000000);
  client.set_connection_timeout(sec, usec);
  client.set_read_timeout(sec, usec);
  client.set_write_timeout(sec, usec);
}

}  // namespace

// One request, shared by both threads. `url` and `timeout` are set before it is queued and not
// changed afterwards, so they are read without the lock.
struct HttpClient::Job {
  std::string url;
  std::chrono::milliseconds timeout;
  // Under the worker's lock: set when the worker takes the job up (the timeout counts from then).
  bool started = false, done = false;
  // Meaningful only once `started` is set.
  SteadyClock::time_point deadline;
  HttpResult result;
};

// What the worker thread shares with the client; the thread keeps it alive after the client.
struct HttpClient::Worker {
  std::mutex m;
  std::condition_variable cv;
  std::deque<std::shared_ptr<Job>> todo;
  bool started = false, stop = false;

  // Called without the lock, since it may block on the network for the whole timeout.
  static HttpResult Fetch(const Job& job) {
    HttpResult r;
    std::string origin, path;
    if (!SplitAddress(job.url, origin, path)) {
      r.error = "not an http or https address";
      return r;
    }
    const auto left = job.deadline - SteadyClock::now();
    // A timeout of 0 ends here, because the deadline is then the moment of take-up.
    if (left <= SteadyClock::duration::zero()) {
      r.timedOut = true;
      r.error = "timed out";
      return r;
    }
    try {
      httplib::Client client(origin);
      if (!client.is_valid()) {
        r.error = "unsupported address";
        return r;
      }
      client.set_follow_location(false);
      SetTimeouts(client, left);
      httplib::Result res = client.Get(path);
      if (res) {
        r.status = res->status;
        r.body = std::move(res->body);
      } else if (SteadyClock::now() + std::chrono::milliseconds(10) >= job.deadline ||
                 res.error() == httplib::Error::ConnectionTimeout) {
        // A failure in the last 10 ms counts as a timeout too: with 2000 ms allowed, one at 1995
        // ms does, while a connection refused at 500 ms keeps the library's error text.
        r.timedOut = true;
        r.error = "timed out";
      } else {
        r.error = httplib::to_string(res.error());
      }
    } catch (const std::exception& e) {
      // An exception leaving the thread's function would end the program, so it becomes an error
      // result.
      r.error = e.what();
    }
    return r;
  }

  void Run() {
    std::unique_lock lock(m);
    for (;;) {
      cv.wait(lock, [this] { return stop || !todo.empty(); });
      if (stop) return;
      std::shared_ptr<Job> job = std::move(todo.front());
      todo.pop_front();
      job->started = true;
      job->deadline = SteadyClock::now() + job->timeout;
      // Wakes a BeginFrame waiting for the take-up, which can now wait against the deadline.
      cv.notify_all();
      lock.unlock();
      HttpResult r = Fetch(*job);
      lock.lock();
      // If the main thread has given up meanwhile, this lands in a job whose result is no longer
      // read.
      job->result = std::move(r);
      job->done = true;
      cv.notify_all();
    }
  }
};

HttpClient::HttpClient(World& world) : world_(world), worker_(std::make_shared<Worker>()) {}

// Does not join: a fetch under way runs to its end, then Run sees `stop` and returns. Queued jobs
// are discarded and callbacks still pending never run.
HttpClient::~HttpClient() {
  std::lock_guard lock(worker_->m);
  worker_->stop = true;
  worker_->todo.clear();
  worker_->cv.notify_all();
}

HttpClient& HttpClient::Of(World& world) {
  if (auto* c = world.GetSystem<HttpClient>()) return *c;
  auto owned = std::unique_ptr<HttpClient>(new HttpClient(world));
  HttpClient& ref = *owned;
  world.AddSystem(std::move(owned));
  return ref;
}

void HttpClient::Get(std::string url, std::chrono::milliseconds timeout, std::function<void(const HttpResult&)> done,
                     std::weak_ptr<const void> alive) {
  const std::weak_ptr<const void> none;
  // Tells an empty pointer from an expired one, as expired() is true for both. Only a pointer that
  // once had an owner counts as tracked.
  const bool tracked = alive.owner_before(none) || none.owner_before(alive);
  auto job = std::make_shared<Job>();
  job->url = std::move(url);
  job->timeout = std::max(timeout, std::chrono::milliseconds(0));
  {
    std::lock_guard lock(worker_->m);
    worker_->todo.push_back(job);
    if (!worker_->started) {
      worker_->started = true;
      // The thread's own copy of the pointer keeps the Worker alive after the client is gone.
      std::thread([w = worker_] { w->Run(); }).detach();
    }
    worker_->cv.notify_all();
  }
  // Must come before the next line, which moves `job` away.
  ServiceQueue::Of(world_).TraceCall("http", "Get", {job->url, std::to_string(job->timeout.count())});
  pending_.push_back(Request{std::move(job), world_.Clock().frame, std::move(done), std::move(alive), tracked});
}

void HttpClient::BeginFrame() {
  if (pending_.empty()) return;
  const uint64_t frame = world_.Clock().frame;
  const bool wait = world_.Options().deterministic;
  // Collected under the lock but delivered after it is released: a callback may call Get, which
  // takes the same mutex and appends to `pending_`.
  std::vector<std::pair<Request, HttpResult>> ready;
  {
    std::unique_lock lock(worker_->m);
    for (auto it = pending_.begin(); it != pending_.end();) {
      if (it->postedFrame >= frame) {
        ++it;
        continue;
      }
      Job& job = *it->job;
      // With a timeout of 2000 ms this turns true 2050 ms after the take-up, and never before the
      // job is started.
      auto givenUp = [&] { return job.started && SteadyClock::now() >= job.deadline + kGrace; };
      // Headless: the worker's answer, or its timeout; earlier requests are bounded the same way.
      while (wait && !job.done && !givenUp()) {
        // Until the take-up there is no deadline, hence the untimed wait in the other branch.
        if (job.started) worker_->cv.wait_until(lock, job.deadline + kGrace);
        else worker_->cv.wait(lock);
      }
      HttpResult r;
      if (job.done) {
        r = std::move(job.result);
      } else if (givenUp()) {
        // The worker is still at it (a slow name lookup): the requester hears of the timeout now.
        r.timedOut = true;
        r.error = "timed out";
      } else {
        ++it;
        continue;
      }
      ready.emplace_back(std::move(*it), std::move(r));
      it = pending_.erase(it);
    }
  }
  for (auto& [request, result] : ready) Deliver(request, result);
}

void HttpClient::Deliver(Request& request, const HttpResult& result) {
  // Checked for each delivery, since an earlier callback of the same batch may have released this
  // requester. A dropped result leaves no trace line.
  if (request.tracked && request.alive.expired()) return;
  ServiceQueue::Of(world_).TraceNotify("http", "Got", {request.job->url, std::to_string(result.status), result.error});
  if (!request.done) return;
  try {
    request.done(result);
  } catch (...) {
    // Caught here so that the remaining results of the batch are still delivered.
    LogUnhandled("HttpClient GET " + request.job->url);
  }
}

}  // namespace rr
