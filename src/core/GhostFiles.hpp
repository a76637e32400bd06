// Where the ghosts of the best runs live: one file per level and challenge in the data folder's
// "ghosts" folder, named after the level's best-time key without its "best_" ("stunts_1.ghost",
// "stunts_1_time_attack.ghost"). A file is replaced all at once (see AtomicFile), so a death
// mid-write leaves the old ghost whole; a damaged or foreign file is ignored with one log line.
#pragma once

#include "core/GhostRecording.hpp"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rr {
class FileWriter;
}

namespace GhostFiles {

// The data folder's ghost folder.
std::filesystem::path Folder(const std::filesystem::path& dataDir);
// The ghost file of a best-time key. Any character other than a letter, a digit, '_' or '-'
// becomes '_', so a saved mode or challenge name can never lead outside the ghost folder.
std::filesystem::path PathFor(const std::filesystem::path& dataDir, std::string_view bestKey);

// The recording in `path`; nothing when there is no such file, or (with one log line naming the
// file and what is wrong) when it cannot be read as a ghost.
std::optional<GhostRecording> Load(const std::filesystem::path& path);
// Writes the recording as `path`; false, with one log line, when it could not (the old ghost
// is then kept).
bool Save(const std::filesystem::path& path, const GhostRecording& recording);
// The same on the writer's thread, so the frame does not wait for the disk; `saved` runs there
// once the new ghost is in place (a failure logs its line and the old ghost stays).
void SaveLater(rr::FileWriter& writer, const std::filesystem::path& path, const GhostRecording& recording,
               std::function<void()> saved);

// Every ghost file in the data folder, sorted by name.
std::vector<std::filesystem::path> List(const std::filesystem::path& dataDir);

}  // namespace GhostFiles
