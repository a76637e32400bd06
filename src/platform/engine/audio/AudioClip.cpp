/*
 * Gives a clip its display name, builds clips in code and lists the fields its data can set.
 */
#include "platform/engine/audio/AudioClip.hpp"

#include <filesystem>

namespace rr {

std::string AudioClip::Name() const {
  if (!name.empty()) return name;
  return std::filesystem::path(AssetPath()).stem().string();
}

std::shared_ptr<AudioClip> AudioClip::Make(std::string n, float len) {
  auto c = std::make_shared<AudioClip>();
  c->name = std::move(n);
  // The length is taken as given; `file` stays empty.
  c->length = len;
  return c;
}

void AudioClip::Reflect(RecordBuilder<AudioClip>& r) {
  r.Field("name", &AudioClip::name).Field("length", &AudioClip::length).Field("file", &AudioClip::file);
}

}  // namespace rr
