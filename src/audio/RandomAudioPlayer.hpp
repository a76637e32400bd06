// A looping ambience that changes every 4 s of game time to one of its two clips, chosen at
// random with equal chance (the same clip may come again). It plays through the audio source
// on its own object.
#pragma once

#include "platform/engine/AssetRef.hpp"
#include "platform/engine/AudioClip.hpp"
#include "platform/engine/AudioSource.hpp"
#include "platform/engine/Component.hpp"
#include "platform/engine/Routine.hpp"
#include "platform/engine/TypeRegistry.hpp"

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
