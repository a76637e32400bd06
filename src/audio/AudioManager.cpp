/*
 * Keeps one shared manager through which sounds, music and volumes are controlled. Play and stop
 * requests are forwarded to the SFX and music managers, and do nothing when the matching reference
 * is unset. Volumes are held as linear values, restored from saved progress at creation and again
 * at start, and sent to the mixer in decibels.
 */
#include "audio/AudioManager.hpp"

#include "audio/MusicManager.hpp"
#include "audio/SFXManager.hpp"
#include "core/SavedProgress.hpp"
#include "platform/engine/core/World.hpp"

#include <algorithm>
#include <cmath>

void AudioManager::OnCreate() {
  if (instance) return;
  instance = this;
  // Reachable from now on, so its volumes must be the player's from now on too: a settings
  // panel restoring its sliders when enabled must not read (and write back) the placeholder.
  GetVolume();
}

// Takes the shared slot if it is empty by now, for instance because the manager that made this one
// return early from OnCreate has since gone. Otherwise a duplicate destroys its whole owner
// object, not just this component.
void AudioManager::OnStart() {
  if (!instance) instance = this;
  if (instance != this) rr::World::Current().Destroy(&Owner());
  GetVolume();
}

void AudioManager::OnDestroy() {
  // A duplicate being destroyed must not clear the pointer to the surviving manager.
  if (instance == this) instance = nullptr;
}

void AudioManager::PlaySFX(std::string _soundName) {
  if (sfxManager) sfxManager->PlaySFX(std::move(_soundName));
}

void AudioManager::StopSFX(std::string _soundName) {
  if (sfxManager) sfxManager->StopSFX(std::move(_soundName));
}

void AudioManager::PlayMainMusic() {
  if (musicManager) musicManager->PlayMainSceneMusic();
}

void AudioManager::PlayLoadingMusic() {
  if (musicManager) musicManager->PlayLoadingMusic();
}

void AudioManager::PlayGameplayMusic() {
  if (musicManager) musicManager->PlayGameSceneMusic();
}

void AudioManager::PlayCutSceneMusic() {
  if (musicManager) musicManager->PlayCutSceneMusic();
}

void AudioManager::StopMusic() {
  if (musicManager) musicManager->StopMusic();
}

// Full volume 1 gives 0 dB, 0.5 about -6 dB. The 0.0001 floor also gives -80 dB, so the curve
// meets the silent case without a jump.
float AudioManager::VolumeToDecibels(float volume) {
  if (volume <= 0) return -80;
  return 20 * std::log10(std::max(volume, 0.0001f));
}

// The parameter name doubles as the saved key. Storage gets the linear volume, not the decibels,
// because GetVolume reads it back as linear; it is saved even without a mixer.
void AudioManager::ApplyVolume(const char* parameter, float volume) {
  if (audioMixer) audioMixer->SetFloat(parameter, VolumeToDecibels(volume));
  SavedProgress::SetFloat(parameter, volume);
}

// These take no argument: the caller assigns the volume field first, then calls the setter.
void AudioManager::SetMasterVolume() { ApplyVolume("masterVolume", masterVolume); }
void AudioManager::SetMusicVolume() { ApplyVolume("musicVolume", musicVolume); }
void AudioManager::SetSFXVolume() { ApplyVolume("sfxVolume", sfxVolume); }

// Despite its name it also writes: the setters save each value again, so a first run stores the
// defaults 1, 0.8 and 0.5.
void AudioManager::GetVolume() {
  masterVolume = SavedProgress::GetFloat("masterVolume", 1);
  musicVolume = SavedProgress::GetFloat("musicVolume", 0.8f);
  sfxVolume = SavedProgress::GetFloat("sfxVolume", 0.5f);
  SetMasterVolume();
  SetMusicVolume();
  SetSFXVolume();
}

void AudioManager::PlayAllCrowdSounds() {
  // Sources already playing are left alone, so a repeated call only starts the silent ones.
  for (const auto& s : crowdSound)
    if (s && !s->IsPlaying()) s->Play();
}

void AudioManager::StopAllCrowdSounds() {
  for (const auto& s : crowdSound)
    if (s) s->Stop();
}

void AudioManager::Reflect(rr::TypeBuilder<AudioManager>& t) {
  t.Field("sfxManager", &AudioManager::sfxManager)
      .Field("musicManager", &AudioManager::musicManager)
      .Field("audioMixer", &AudioManager::audioMixer)
      .Field("masterVolume", &AudioManager::masterVolume)
      .Field("musicVolume", &AudioManager::musicVolume)
      .Field("sfxVolume", &AudioManager::sfxVolume)
      .Field("crowdSound", &AudioManager::crowdSound)
      .Op("PlaySFX", &AudioManager::PlaySFX)
      .Op("StopSFX", &AudioManager::StopSFX)
      .Op("PlayMainMusic", &AudioManager::PlayMainMusic)
      .Op("PlayLoadingMusic", &AudioManager::PlayLoadingMusic)
      .Op("PlayGameplayMusic", &AudioManager::PlayGameplayMusic)
      .Op("PlayCutSceneMusic", &AudioManager::PlayCutSceneMusic)
      .Op("StopMusic", &AudioManager::StopMusic)
      .Op("SetMasterVolume", &AudioManager::SetMasterVolume)
      .Op("SetMusicVolume", &AudioManager::SetMusicVolume)
      .Op("SetSFXVolume", &AudioManager::SetSFXVolume)
      .Op("GetVolume", &AudioManager::GetVolume)
      .Op("PlayAllCrowdSounds", &AudioManager::PlayAllCrowdSounds)
      .Op("StopAllCrowdSounds", &AudioManager::StopAllCrowdSounds);
}
