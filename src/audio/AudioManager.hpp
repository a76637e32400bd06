// The audio facade of a scene, reached through `instance`: sound effects by key through its
// sound-effect player, music through its music player, the crowd ambience of the gameplay
// scene, and the player's three volumes. A volume v (0..1) is applied to the mixer parameter
// of the same name as 20·log10(v) decibels (-80 dB, silence, at 0 and up to 0.0001) and saved
// under that name; the saved volumes (1, 0.8 and 0.5 when never set) are read and applied
// when the facade registers and again when it starts. Callers test `instance` first and skip
// their sound when no facade exists.
//
// The facade registers when it is created, so that every component of its scene that calls it
// from its own start (a cutscene playing its music, a loading screen) finds it whatever the
// order of the scene's objects; it reads the saved volumes then as well, so no caller ever sees
// the placeholder music volume. One facade per scene: one created while another is alive never
// registers and removes its object when it starts.
#pragma once

#include "platform/engine/audio/AudioMixer.hpp"
#include "platform/engine/audio/AudioSource.hpp"
#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/scene/AssetRef.hpp"

#include <string>
#include <vector>

class SFXManager;
class MusicManager;

class AudioManager : public rr::Component {
 public:
  static inline rr::Ref<AudioManager> instance;
  rr::Ref<SFXManager> sfxManager;
  rr::Ref<MusicManager> musicManager;
  rr::AssetRef<rr::AudioMixer> audioMixer;  // exposes "masterVolume", "musicVolume", "sfxVolume"
  float masterVolume = 1;
  float musicVolume = 0.02f;  // until the saved value is read
  float sfxVolume = 0.5f;
  std::vector<rr::Ref<rr::AudioSource>> crowdSound;

  const std::vector<rr::Ref<rr::AudioSource>>& CrowdSound() const { return crowdSound; }

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

  void PlaySFX(std::string _soundName);
  void StopSFX(std::string _soundName);
  void PlayMainMusic();
  void PlayLoadingMusic();
  void PlayGameplayMusic();
  void PlayCutSceneMusic();
  void StopMusic();
  // Apply the present field value to the mixer and save it.
  void SetMasterVolume();
  void SetMusicVolume();
  void SetSFXVolume();
  // Reads the three saved volumes and applies them.
  void GetVolume();
  void PlayAllCrowdSounds();
  void StopAllCrowdSounds();

  // A volume 0..1 in decibels.
  static float VolumeToDecibels(float volume);

  static void Reflect(rr::TypeBuilder<AudioManager>& t);

 private:
  void ApplyVolume(const char* parameter, float volume);
};
