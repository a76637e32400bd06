// A looping ambience that changes every 4 s of game time to one of its two clips, chosen at
// random with equal chance (the same clip may come again). It plays through the audio source
// on its own object.
#pragma once

#include "platform/engine/audio/AudioClip.hpp"
#include "platform/engine/audio/AudioSource.hpp"
#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/scene/AssetRef.hpp"
#include "platform/engine/time/Routine.hpp"

class RandomAudioPlayer : public rr::Component {
 public:
  rr::AssetRef<rr::AudioClip> audioClip1;
  rr::AssetRef<rr::AudioClip> audioClip2;
  rr::Ref<rr::AudioSource> audioSource;  // taken from the object at start

  void OnStart() override;

  static void Reflect(rr::TypeBuilder<RandomAudioPlayer>& t);

 private:
  rr::Routine Alternate();
};
