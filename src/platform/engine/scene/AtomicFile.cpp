/*
 * Writes through a temporary file in a fixed order: make the folder, write and flush the temporary
 * file, rename it, flush the folder. A failure before the rename leaves the target untouched.
 */
#include "platform/engine/scene/AtomicFile.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace rr {

namespace {

// Reads errno, so call it before close or remove, which may change it.
std::string Reason(const char* what, const std::filesystem::path& path) {
  return std::string(what) + " " + path.string() + ": " + std::strerror(errno);
}

// Flushes a folder's entries (the rename) to the disk; a file system that cannot is not an error.
void SyncFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

std::filesystem::path AtomicFile::TempPathOf(const std::filesystem::path& path) {
  std::filesystem::path tmp = path;
  // += appends without a separator: "bindings.txt" becomes "bindings.txt.tmp" in the same folder,
  // which keeps the rename within one folder.
  tmp += ".tmp";
  return tmp;
}

bool AtomicFile::Write(const std::filesystem::path& path, std::string_view bytes, std::string& why,
                       const AtomicWriteOptions& options) {
  const std::filesystem::path folder = path.parent_path();
  std::error_code ec;
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  if (ec) {
    why = "cannot make the folder " + folder.string() + ": " + ec.message();
    return false;
  }
  const std::filesystem::path tmp = TempPathOf(path);
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    why = Reason("cannot write", tmp);
    return false;
  }
  const size_t total = std::min(bytes.size(), options.stopAfterBytes);
  size_t done = 0;
  while (done < total) {
    // write may take fewer bytes than asked, so the loop goes on from `done`; a call interrupted
    // by a signal is simply tried again.
    const ssize_t n = ::write(fd, bytes.data() + done, total - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      why = Reason("cannot write", tmp);
      ::close(fd);
      std::filesystem::remove(tmp, ec);
      return false;
    }
    done += size_t(n);
  }
  if (total < bytes.size()) {
    // The test's stand-in for a death mid-write: the temporary file stays as it is.
    ::close(fd);
    why = "stopped after " + std::to_string(total) + " of " + std::to_string(bytes.size()) + " bytes";
    return false;
  }
  // The data must reach the disk before the rename; otherwise a power cut could leave the new name
  // on incomplete contents.
  if (::fsync(fd) != 0) {
    why = Reason("cannot flush", tmp);
    ::close(fd);
    std::filesystem::remove(tmp, ec);
    return false;
  }
  ::close(fd);
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    why = Reason("cannot replace", path);
    std::filesystem::remove(tmp, ec);
    return false;
  }
  // By now the new file is in place, so trouble here does not turn the result into a failure.
  SyncFolder(folder);
  return true;
}

}  // namespace rr
