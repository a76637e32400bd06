// One sound effect of a sound table: its key (also the name of its player object), its clip and
// how its player is set up. A volume of 0 leaves the player at full volume.
#pragma once

#include "platform/engine/audio/AudioClip.hpp"
#include "platform/engine/core/Math.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/scene/AssetRef.hpp"

#include <string>

struct AudioFileData {
  std::string soundName;
  rr::AssetRef<rr::AudioClip> soundClip;
  float soundPitch = 1;
  float dopplerEffect = 0;
  float volume = 0;
  bool loop = false;
  bool playOnAwake = false;
  bool is_3DAudioSource = false;
  rr::Vec3 pos{};

  static void Reflect(rr::RecordBuilder<AudioFileData>& r);
};
