/*
 * Passes each call straight to the key-value store of the current world, keeping no copy of a
 * value and no state of its own.
 */
#include "core/SavedProgress.hpp"

#include "platform/engine/core/World.hpp"

// Looked up afresh on each call, so no reference outlives a change of world; a Batch gets its
// store from here too.
rr::KeyValueStore& SavedProgress::Store() { return rr::World::Current().Store(); }

int32_t SavedProgress::GetInt(std::string_view key, int32_t defaultValue) { return Store().GetInt(key, defaultValue); }
void SavedProgress::SetInt(std::string_view key, int32_t value) { Store().SetInt(key, value); }
float SavedProgress::GetFloat(std::string_view key, float defaultValue) { return Store().GetFloat(key, defaultValue); }
void SavedProgress::SetFloat(std::string_view key, float value) { Store().SetFloat(key, value); }
std::string SavedProgress::GetString(std::string_view key, std::string_view defaultValue) {
  return Store().GetString(key, defaultValue);
}
void SavedProgress::SetString(std::string_view key, std::string_view value) { Store().SetString(key, value); }
bool SavedProgress::HasKey(std::string_view key) { return Store().HasKey(key); }
void SavedProgress::DeleteKey(std::string_view key) { Store().DeleteKey(key); }
void SavedProgress::Save() { Store().Save(); }
