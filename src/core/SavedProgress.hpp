// Everything the game remembers between runs: one persistent key-value store, read and written
// by key at the moment a value is needed. Kinds: 32-bit integers, 32-bit floats and text. A key
// never written reads as the caller's default; a write is visible at once everywhere and
// survives the end of the program without an explicit Save(), which forces it to disk now.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/engine/scene/KeyValueStore.hpp"

class SavedProgress {
 public:
  static int32_t GetInt(std::string_view key, int32_t defaultValue = 0);
  static void SetInt(std::string_view key, int32_t value);
  static float GetFloat(std::string_view key, float defaultValue = 0);
  static void SetFloat(std::string_view key, float value);
  static std::string GetString(std::string_view key, std::string_view defaultValue = {});
  static void SetString(std::string_view key, std::string_view value);
  static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  static void Save();

  // While a Batch lives, writes are seen at once and reach the file together when it ends (the
  // outermost one): all of them, or none if the disk refuses one.
  class Batch {
   public:
    Batch() : batch_(Store()) {}

   private:
    rr::KeyValueStore::Batch batch_;
  };

 private:
  static rr::KeyValueStore& Store();
};
