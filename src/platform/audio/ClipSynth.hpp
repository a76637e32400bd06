// Makes the samples of the synthesised clips (SynthClipLibrary.hpp): mono, 16-bit, at a given
// rate, exactly the clip's length long. A clip is one of a few recipes (a click, a chime, a
// diesel's note, a roar of noise, a step-sequenced tune...) with its settings; which clips
// there are, and with what settings, is the game's data (the clip table). Clips that loop are
// made so their end runs into their start without a click. The same recipe and rate always
// give the same samples.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rr {

struct Pcm {
  int rate = 44100;
  std::vector<int16_t> samples;  // mono
  bool loops = false;
  double Seconds() const { return double(samples.size()) / double(rate); }
};

struct MusicStyle {
  float bpm = 120;
  int bars = 8;
};

// One recipe with its settings as the clip table gives them: single numbers (16-step patterns
// are kept as masks, bit 15 the first step) and lists of rows (notes, start times).
struct SynthRecipe {
  std::string kind;
  std::map<std::string, float, std::less<>> values;
  std::map<std::string, std::vector<std::vector<float>>, std::less<>> rows;

  float Value(std::string_view name) const;
  const std::vector<std::vector<float>>& Rows(std::string_view name) const;
  bool operator==(const SynthRecipe&) const = default;
};

// What a recipe's setting holds, for reading and checking the clip table.
struct SynthSetting {
  enum class Type { Number, Flag, Steps, Rows, List };
  std::string name;
  Type type = Type::Number;
  float min = 0, max = 0;  // allowed range of numbers, and of every value in rows and lists
  bool whole = false;      // numbers must be whole
  int columns = 0;         // Rows: numbers per row
  bool optional = false;
  float fallback = 0;  // the value of an optional number that is not given
};

struct SynthClipInfo;

class ClipSynth {
 public:
  // The settings of a recipe kind; null for a kind there is no recipe for.
  static const std::vector<SynthSetting>* SettingsOf(std::string_view kind);
  // Null for a recipe of an unknown kind or a rate of 0 or below.
  static std::shared_ptr<const Pcm> Make(const SynthClipInfo& clip, int rate = 44100);
  // The tempo and length of a tune (null for other recipes).
  static std::optional<MusicStyle> StyleOf(const SynthRecipe& recipe);
};

}  // namespace rr
