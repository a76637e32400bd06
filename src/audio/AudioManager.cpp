#include "audio/AudioManager.hpp"

#include "audio/MusicManager.hpp"
#include "audio/SFXManager.hpp"
#include "platform/engine/World.hpp"

void AudioManager::OnStart() {
  // One facade per scene: a second one removes itself.
  if (instance && instance != this) {
    rr::World::Current().Destroy(&Owner());
    return;
  }
  instance = this;
  // Reading the saved volumes is built with the audio facade.
}

void AudioManager::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void AudioManager::PlaySFX(std::string) {
  // Built with the audio facade.
}

void AudioManager::StopSFX(std::string) {
  // Built with the audio facade.
}

void AudioManager::PlayLoadingMusic() {
  // Built with the audio facade.
}

void AudioManager::PlayCutSceneMusic() {
  // Built with the audio facade.
}

void AudioManager::StopMusic() {
  // Built with the audio facade.
}

void AudioManager::PlayAllCrowdSounds() {
  // Built with the audio facade.
}

void AudioManager::StopAllCrowdSounds() {
  // Built with the audio facade.
}

void AudioManager::Reflect(rr::TypeBuilder<AudioManager>& t) {
  t.Field("sfxManager", &AudioManager::sfxManager)
      .Field("musicManager", &AudioManager::musicManager)
      .Field("crowdSound", &AudioManager::crowdSound)
      .Op("PlaySFX", &AudioManager::PlaySFX)
      .Op("StopSFX", &AudioManager::StopSFX)
      .Op("PlayLoadingMusic", &AudioManager::PlayLoadingMusic)
      .Op("PlayCutSceneMusic", &AudioManager::PlayCutSceneMusic)
      .Op("StopMusic", &AudioManager::StopMusic)
      .Op("PlayAllCrowdSounds", &AudioManager::PlayAllCrowdSounds)
      .Op("StopAllCrowdSounds", &AudioManager::StopAllCrowdSounds);
}
