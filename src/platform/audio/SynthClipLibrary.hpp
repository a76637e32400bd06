// The game's sounds made in code: every clip the game plays by default, with its name, its
// length and whether it is made to loop seamlessly. AddTo puts them in a world's asset cache as
// AudioClip assets under "audio/synth/<name>", so data refers to them like any other clip
// ({ "asset": "audio/synth/coin up" }); an AudioClip data file without a `file` whose name is
// one of these plays this sound too. Headless runs and tests get the same clips (names and
// lengths only; no samples are made there).
//
// Clips: the sound keys of the game ("ui click2", "click", "back btn", "coin up", "coin",
// "coins count" (a counter running up),
// "checkpoint", "alert", "alert2", "level win", "level fail", "crowd cheering", "clap",
// "engine idle", "truck engine starting", "truck accelerator sound", "sci-fi loading effect",
// "explosion", "crash", "boost", "nos"), two ambience loops ("ambience birds", "ambience wind")
// and music loops for the four playlists ("music
// gameplay 1" to "3", "music menu 1" and "2", "music cutscene 1" and "2", "music loading 1").
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rr {

class AssetCache;
class AudioClip;

struct SynthClipInfo {
  std::string name;
  float length = 1;  // seconds
  bool loops = false;
  std::string playlist;  // "gameplay", "menu", "cutscene", "loading" for music; empty for effects
};

class SynthClipLibrary {
 public:
  static const std::vector<SynthClipInfo>& All();
  static const SynthClipInfo* Find(std::string_view name);
  // The music loops of one playlist, in order.
  static std::vector<std::string> Playlist(std::string_view playlist);
  static std::string PathOf(std::string_view name) { return "audio/synth/" + std::string(name); }
  // Adds every clip to the cache (a path already there is left as it is).
  static void AddTo(AssetCache& cache);
};

}  // namespace rr
