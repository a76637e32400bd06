// The sounds made in code, read from a clip table in the game's data: each clip's name, length,
// loudness, whether it is made to loop seamlessly, the playlist of a tune, and the recipe that
// makes it (ClipSynth.hpp). Load puts them in a world's asset cache as AudioClip assets under
// "audio/synth/<name>", so data refers to them like any other clip
// ({ "asset": "audio/synth/coin up" }); an AudioClip data file without a `file` whose name is
// one of these plays this sound too. Headless runs and tests get the same clips (names and
// lengths only; no samples are made there).
//
// The table: { "clips": [ { "name": ..., "length": seconds, "level": 0..1 (0.8),
// "loops": bool, "playlist": text, "sound": { "kind": recipe, settings... } } ] }; a tune
// ("kind": "music") has no length of its own: it is its bars at its tempo, so it loops on the
// beat. Every error is reported as "file: /json/pointer: what is wrong" and a broken table
// loads nothing.
#pragma once

#include "platform/audio/ClipSynth.hpp"
#include "platform/engine/core/World.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rr {

class AssetCache;

struct SynthClipInfo {
  std::string name;
  float length = 1;  // seconds
  bool loops = false;
  std::string playlist;  // the playlist a tune belongs to; empty for effects
  float level = 0.8f;    // peak loudness, so a click is not as loud as an explosion
  SynthRecipe sound;
  bool operator==(const SynthClipInfo&) const = default;
};

class SynthClipLibrary : public WorldSystem {
 public:
  // Reads the table at `file` (relative to the world's assets folder) and adds its clips to the
  // world's asset cache (a path already there is left as it is). On a missing or broken table
  // the errors go to the world's data errors and it returns null.
  static SynthClipLibrary* Load(World& world, const std::string& file);
  // The table a world loaded; null when it loaded none.
  static const SynthClipLibrary* Of(const World& world);
  // Reads a table's text; false (and `errors`) when anything in it is wrong.
  static bool Parse(std::string_view text, const std::string& file, std::vector<SynthClipInfo>& clips,
                    std::vector<std::string>& errors);

  const std::vector<SynthClipInfo>& All() const { return clips_; }
  const SynthClipInfo* Find(std::string_view name) const;
  // The tunes of one playlist, in table order.
  std::vector<std::string> Playlist(std::string_view playlist) const;
  static std::string PathOf(std::string_view name) { return "audio/synth/" + std::string(name); }
  // Adds every clip to the cache (a path already there is left as it is).
  void AddTo(AssetCache& cache) const;

 private:
  explicit SynthClipLibrary(std::vector<SynthClipInfo> clips) : clips_(std::move(clips)) {}
  std::vector<SynthClipInfo> clips_;
};

}  // namespace rr
