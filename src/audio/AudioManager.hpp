// The audio facade of a scene, reached through `instance`: sound effects by key through its
// sound-effect player, music through its music player, and the crowd ambience of the gameplay
// scene. Callers test `instance` first and skip their sound when no facade exists.
#pragma once

#include "platform/engine/AudioSource.hpp"
#include "platform/engine/Component.hpp"
#include "platform/engine/TypeRegistry.hpp"

#include <string>
#include <vector>

class SFXManager;
class MusicManager;

class AudioManager : public rr::Component {
 public:
  static inline rr::Ref<AudioManager> instance;
  rr::Ref<SFXManager> sfxManager;
  rr::Ref<MusicManager> musicManager;
  std::vector<rr::Ref<rr::AudioSource>> crowdSound;

  void OnStart() override;
  void OnDestroy() override;

  void PlaySFX(std::string _soundName);
  void StopSFX(std::string _soundName);
  void PlayLoadingMusic();
  void PlayCutSceneMusic();
  void StopMusic();
  void PlayAllCrowdSounds();
  void StopAllCrowdSounds();

  static void Reflect(rr::TypeBuilder<AudioManager>& t);
};
