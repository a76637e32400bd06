// The fuzz targets for the loaders of outside input. Each takes one input's bytes and must
// neither crash nor break the rule it checks; a broken rule stops the process like a crash, so
// libFuzzer reports it as a finding. FuzzEntry.cpp makes each target a libFuzzer program
// (scripts/fuzz); ReplayTest.cpp feeds them the committed corpus and crash reproducers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace rr::fuzz {

using Target = void (*)(const uint8_t* data, size_t size);

// The text as a scene and as a prefab, read by the real loader and built in a headless world
// with every type of the game registered, then one or two frames run.
void SceneInput(const uint8_t* data, size_t size);
// The text as a headless run's script, parsed from memory and from a file.
void ScriptInput(const uint8_t* data, size_t size);
// The bytes as the saved store's file: opened, read, written, reopened.
void StoreInput(const uint8_t* data, size_t size);
// The text as the game's control table and as its synthesised clip table.
void TableInput(const uint8_t* data, size_t size);

// Every target's name, as scripts/fuzz and the replay test know them.
inline constexpr const char* kTargetNames[] = {"scene", "script", "store", "table"};
// The target of that name ("scene", "script", "store", "table"); null when there is none.
Target FindTarget(std::string_view name);

// A broken rule: prints what and aborts.
[[noreturn]] void Fail(std::string_view what);

// This process's scratch folder (removed at exit); a target empties its own sub-folder.
const std::filesystem::path& ScratchDir();
// An empty sub-folder of the scratch folder.
std::filesystem::path FreshFolder(std::string_view name);

}  // namespace rr::fuzz
