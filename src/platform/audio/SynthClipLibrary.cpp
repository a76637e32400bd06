#include "platform/audio/SynthClipLibrary.hpp"

#include "platform/engine/scene/AssetCache.hpp"
#include "platform/engine/audio/AudioClip.hpp"

namespace rr {

const std::vector<SynthClipInfo>& SynthClipLibrary::All() {
  static const std::vector<SynthClipInfo> clips = {
      {"ui click2", 0.09f, false, ""},
      {"click", 0.07f, false, ""},
      {"back btn", 0.16f, false, ""},
      {"coin up", 0.55f, false, ""},
      {"coin", 0.4f, false, ""},
      {"coins count", 1.2f, false, ""},
      {"checkpoint", 0.8f, false, ""},
      {"alert", 1.0f, true, ""},
      {"alert2", 0.5f, true, ""},
      {"level win", 2.6f, false, ""},
      {"level fail", 2.2f, false, ""},
      {"crowd cheering", 5.5f, false, ""},
      {"clap", 1.6f, false, ""},
      {"engine idle", 2.0f, true, ""},
      {"truck engine starting", 2.2f, false, ""},
      {"truck accelerator sound", 1.6f, false, ""},
      {"sci-fi loading effect", 1.6f, false, ""},
      {"explosion", 2.2f, false, ""},
      {"crash", 0.9f, false, ""},
      {"boost", 2.0f, true, ""},
      {"nos", 1.0f, true, ""},
      {"ambience birds", 8.0f, true, ""},
      {"ambience wind", 8.0f, true, ""},
      // Music: whole bars at each tune's tempo, so the loops close on the beat.
      {"music gameplay 1", 8.0f * 4.0f * 60.0f / 128.0f, true, "gameplay"},
      {"music gameplay 2", 8.0f * 4.0f * 60.0f / 140.0f, true, "gameplay"},
      {"music gameplay 3", 8.0f * 4.0f * 60.0f / 118.0f, true, "gameplay"},
      {"music menu 1", 8.0f * 4.0f * 60.0f / 100.0f, true, "menu"},
      {"music menu 2", 8.0f * 4.0f * 60.0f / 92.0f, true, "menu"},
      {"music cutscene 1", 8.0f * 4.0f * 60.0f / 80.0f, true, "cutscene"},
      {"music cutscene 2", 8.0f * 4.0f * 60.0f / 86.0f, true, "cutscene"},
      {"music loading 1", 4.0f * 4.0f * 60.0f / 110.0f, true, "loading"},
  };
  return clips;
}

const SynthClipInfo* SynthClipLibrary::Find(std::string_view name) {
  for (const auto& c : All())
    if (c.name == name) return &c;
  return nullptr;
}

std::vector<std::string> SynthClipLibrary::Playlist(std::string_view playlist) {
  std::vector<std::string> out;
  for (const auto& c : All())
    if (c.playlist == playlist) out.push_back(c.name);
  return out;
}

void SynthClipLibrary::AddTo(AssetCache& cache) {
  for (const auto& c : All()) {
    std::string path = PathOf(c.name);
    if (cache.Find(path)) continue;
    auto clip = AudioClip::Make(c.name, c.length);
    clip->SetAssetPath(path);
    cache.Insert(path, clip);
  }
}

}  // namespace rr
