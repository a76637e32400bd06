#include "audio/SFXManager.hpp"

void SFXManager::PlaySFX(std::string) {
  // Built with the audio facade.
}

void SFXManager::StopSFX(std::string) {
  // Built with the audio facade.
}

void SFXManager::Reflect(rr::TypeBuilder<SFXManager>& t) {
  t.Op("PlaySFX", &SFXManager::PlaySFX).Op("StopSFX", &SFXManager::StopSFX);
}
