/*
 * Queues file writes for one thread; mutex_ guards the deque and two running counters, whose
 * difference is the work outstanding.
 */
#include "platform/engine/scene/FileWriter.hpp"

#include "platform/engine/scene/AtomicFile.hpp"

namespace rr {

FileWriter::~FileWriter() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void FileWriter::Write(std::filesystem::path path, std::string bytes, Done done) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(Job{std::move(path), std::move(bytes), std::move(done)});
    ++queued_;
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  }
  wake_.notify_one();
}

void FileWriter::Wait() {
  std::unique_lock lock(mutex_);
  // Fixed once, so later writes do not prolong the wait: with 5 queued and 3 finished, it returns
  // when finished_ reaches 5.
  const uint64_t target = queued_;
  idle_.wait(lock, [&] { return finished_ >= target; });
}

size_t FileWriter::Pending() const {
  std::lock_guard lock(mutex_);
  return size_t(queued_ - finished_);
}

void FileWriter::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
    // What was queued before the stop is still written.
    if (jobs_.empty()) return;
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    // Unlocked so callers can queue during disk work and a Done may call Write; a Done calling
    // Wait would hang, its own job being uncounted.
    lock.unlock();
    std::string why;
    const bool ok = AtomicFile::Write(job.path, job.bytes, why);
    if (job.done) job.done(ok, why);
    lock.lock();
    ++finished_;
    idle_.notify_all();
  }
}

}  // namespace rr
