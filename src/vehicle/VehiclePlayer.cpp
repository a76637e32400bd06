#include "vehicle/VehiclePlayer.hpp"

#include "audio/AudioManager.hpp"
#include "gameplay/LevelManager.hpp"

void VehiclePlayer::MoveVehicle(bool _bool) {
  if (mobileButtons) mobileButtons->SetGas(_bool);
}

void VehiclePlayer::Rotate360() {
  // Built with the player truck.
}

void VehiclePlayer::TriggerFOVChange() {
  // Built with the player truck.
}

void VehiclePlayer::ResetVehicle() {
  // Built with the player truck.
}

void VehiclePlayer::TriggerBooster(float) {
  // Built with the player truck.
}

void VehiclePlayer::Nos() {
  // Built with the player truck.
}

void VehiclePlayer::OnPlayerDeath() {
  if (LevelManager::instance) LevelManager::instance->ShowLevelFailPanel();
  if (AudioManager::instance) AudioManager::instance->StopAllCrowdSounds();
}

void VehiclePlayer::Reflect(rr::TypeBuilder<VehiclePlayer>& t) {
  t.Field("vehicleController", &VehiclePlayer::vehicleController)
      .Field("coinEmitterAnchor", &VehiclePlayer::coinEmitterAnchor)
      .Field("confettiParticles", &VehiclePlayer::confettiParticles)
      .Field("vehicleBody", &VehiclePlayer::vehicleBody)
      .Field("rotationSpeed", &VehiclePlayer::rotationSpeed)
      .Field("cameraOrbit", &VehiclePlayer::cameraOrbit)
      .Op("MoveVehicle", &VehiclePlayer::MoveVehicle)
      .Op("Rotate360", &VehiclePlayer::Rotate360)
      .Op("TriggerFOVChange", &VehiclePlayer::TriggerFOVChange)
      .Op("ResetVehicle", &VehiclePlayer::ResetVehicle)
      .Op("TriggerBooster", &VehiclePlayer::TriggerBooster)
      .Op("Nos", &VehiclePlayer::Nos)
      .Op("OnPlayerDeath", &VehiclePlayer::OnPlayerDeath);
}
