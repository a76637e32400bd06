/*
 * Makes the audio types known to the registry by name and gives a world its audio system.
 */
#include "platform/engine/audio/RegisterAudioModelTypes.hpp"

#include "platform/engine/audio/AudioClip.hpp"
#include "platform/engine/audio/AudioMixer.hpp"
#include "platform/engine/audio/AudioSource.hpp"
#include "platform/engine/audio/AudioSystem.hpp"
#include "platform/engine/core/TypeRegistry.hpp"

namespace rr {

void RegisterAudioModelTypes() {
  auto& r = TypeRegistry::Instance();
  r.Add<AudioSource>("AudioSource");
  r.AddDataAsset<AudioClip>("AudioClip");
  r.AddDataAsset<AudioMixer>("AudioMixer");
}

// Called for its side effect: Of adds the system only when missing, so repeating it is harmless.
void InstallAudioModelSystems(World& world) { AudioSystem::Of(world); }

}  // namespace rr
