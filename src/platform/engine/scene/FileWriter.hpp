// Whole-file writes off the frame thread: each queued write goes through AtomicFile (temporary
// file, flush, rename) on one writer thread, in the order queued, so a save of a few kilobytes
// never holds a frame on the disk's flush. The world waits for the queue before a scene change
// (the next scene may read what was written) and at exit.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace rr {

class FileWriter {
 public:
  // Runs on the writer thread once the write is over: whether the new file is in place, and
  // if not, why (the old file is then unchanged).
  using Done = std::function<void(bool ok, const std::string& why)>;

  FileWriter() = default;
  ~FileWriter();  // finishes what is queued
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;

  void Write(std::filesystem::path path, std::string bytes, Done done = {});
  // Returns once every write queued before the call is over and its Done has run.
  void Wait();
  // Writes queued and not yet over.
  size_t Pending() const;

 private:
  struct Job {
    std::filesystem::path path;
    std::string bytes;
    Done done;
  };
  void Run();

  mutable std::mutex mutex_;
  std::condition_variable wake_;   // a job was queued, or the writer should end
  std::condition_variable idle_;   // a job finished
  std::deque<Job> jobs_;
  uint64_t queued_ = 0;
  uint64_t finished_ = 0;
  bool stopping_ = false;
  std::thread thread_;  // started by the first write
};

}  // namespace rr
