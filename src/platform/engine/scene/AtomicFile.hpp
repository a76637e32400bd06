// A file replaced all at once: the new bytes go to "<name>.tmp" beside it, are flushed to the
// disk, and the temporary file is then renamed over the old one (and the folder flushed), so a
// reader finds either the whole old file or the whole new one, never a mix, even when the
// process dies or the machine stops in the middle of a write. A temporary file left behind by
// such a death is overwritten by the next write.
#pragma once

#include <cstddef>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>

namespace rr {

struct AtomicWriteOptions {
  // For tests: stop after this many bytes of the temporary file as if the process had died
  // there (nothing is renamed, the call reports a failure).
  size_t stopAfterBytes = std::numeric_limits<size_t>::max();
};

class AtomicFile {
 public:
  // Writes `bytes` as the whole of `path`, making its folder when missing. False, with the
  // reason in `why`, when it could not; the old file is then unchanged.
  static bool Write(const std::filesystem::path& path, std::string_view bytes, std::string& why,
                    const AtomicWriteOptions& options = {});
  // The temporary file a write of `path` goes through.
  static std::filesystem::path TempPathOf(const std::filesystem::path& path);
};

}  // namespace rr
