#include "core/GhostFiles.hpp"

#include "platform/engine/core/Log.hpp"
#include "platform/engine/scene/AtomicFile.hpp"
#include "platform/engine/scene/FileWriter.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

namespace GhostFiles {

namespace {

constexpr std::string_view kExtension = ".ghost";
// Far more than the longest recording takes; a bigger file is not a ghost.
constexpr std::uintmax_t kMaxFileBytes = 4u << 20;

}  // namespace

std::filesystem::path Folder(const std::filesystem::path& dataDir) { return dataDir / "ghosts"; }

std::filesystem::path PathFor(const std::filesystem::path& dataDir, std::string_view bestKey) {
  std::string_view name = bestKey;
  if (name.starts_with("best_")) name.remove_prefix(5);
  std::string safe;
  for (char c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    safe += plain ? c : '_';
  }
  if (safe.empty()) safe = "_";
  return Folder(dataDir) / (safe + std::string(kExtension));
}

std::optional<GhostRecording> Load(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return std::nullopt;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  std::string why;
  if (ec) {
    why = ec.message();
  } else if (size > kMaxFileBytes) {
    why = "not a ghost file (too large)";
  } else {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.bad()) {
      if (std::optional<GhostRecording> rec = GhostRecording::Decode(bytes, why)) return rec;
    } else {
      why = "cannot be read";
    }
  }
  rr::Log::Warn("Ghost: ignoring {}: {}", path.string(), why);
  return std::nullopt;
}

bool Save(const std::filesystem::path& path, const GhostRecording& recording) {
  const std::string bytes = recording.Encode();
  std::string why;
  if (bytes.empty()) why = "the run cannot be kept as a ghost";
  else if (rr::AtomicFile::Write(path, bytes, why)) return true;
  rr::Log::Warn("Ghost: cannot save {}: {}", path.string(), why);
  return false;
}

void SaveLater(rr::FileWriter& writer, const std::filesystem::path& path, const GhostRecording& recording,
               std::function<void()> saved) {
  std::string bytes = recording.Encode();
  if (bytes.empty()) {
    rr::Log::Warn("Ghost: cannot save {}: the run cannot be kept as a ghost", path.string());
    return;
  }
  writer.Write(path, std::move(bytes), [path, saved = std::move(saved)](bool ok, const std::string& why) {
    if (!ok) rr::Log::Warn("Ghost: cannot save {}: {}", path.string(), why);
    else if (saved) saved();
  });
}

std::vector<std::filesystem::path> List(const std::filesystem::path& dataDir) {
  std::vector<std::filesystem::path> out;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(Folder(dataDir), ec))
    if (e.is_regular_file(ec) && e.path().extension() == kExtension) out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace GhostFiles
