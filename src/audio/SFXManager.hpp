// Plays short sound effects by key from the scene's sound table. Reached through the audio
// facade's `sfxManager`.
#pragma once

#include "platform/engine/AudioSource.hpp"
#include "platform/engine/Component.hpp"
#include "platform/engine/TypeRegistry.hpp"

#include <string>
#include <vector>

class SFXManager : public rr::Component {
 public:
  std::vector<rr::Ref<rr::AudioSource>> sfx_AudioSources;

  void PlaySFX(std::string _soundName);
  void StopSFX(std::string _soundName);

  static void Reflect(rr::TypeBuilder<SFXManager>& t);
};
