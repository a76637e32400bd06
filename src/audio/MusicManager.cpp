#include "audio/MusicManager.hpp"

void MusicManager::PlayLoadingMusic() {
  // Built with the audio facade.
}

void MusicManager::PlayGameSceneMusic() {
  // Built with the audio facade.
}

void MusicManager::PlayCutSceneMusic() {
  // Built with the audio facade.
}

void MusicManager::StopMusic() {
  // Built with the audio facade.
}

void MusicManager::Reflect(rr::TypeBuilder<MusicManager>& t) {
  t.Field("audioSource", &MusicManager::audioSource)
      .Field("playMainSceneMusic", &MusicManager::playMainSceneMusic)
      .Field("playGameSceneMusic", &MusicManager::playGameSceneMusic)
      .Op("PlayLoadingMusic", &MusicManager::PlayLoadingMusic)
      .Op("PlayGameSceneMusic", &MusicManager::PlayGameSceneMusic)
      .Op("PlayCutSceneMusic", &MusicManager::PlayCutSceneMusic)
      .Op("StopMusic", &MusicManager::StopMusic);
}
