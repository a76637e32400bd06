/*
 * Runs the truck's set-up as a routine begun in OnStart: references are taken at once, handling
 * values are written after the wait. Each reference is tested before use, so an absent one skips
 * only its own step.
 */
#include "gameplay/Player.hpp"

#include "gameplay/LevelManager.hpp"
#include "platform/engine/core/World.hpp"

namespace {
constexpr double kSettleSeconds = 1;
constexpr float kSettledAngularDrag = 2;
}  // namespace

void Player::OnStart() { StartRoutine(StartUp()); }

rr::Routine Player::StartUp() {
  if (LevelManager* lm = LevelManager::instance.Get()) {
    // With a level manager present, its emitter replaces the authored one, even by none; without
    // one, the authored emitter stays but gets no anchor.
    coinParticleEmitter = lm->coinParticleEmitter;
    if (coinParticleEmitter && coinEmitterAnchor) coinParticleEmitter->SetAnchor(coinEmitterAnchor);
  }
  mobileButtons = rr::World::Current().FindObjectOfType<rr::TouchDriveButtons>(true);
  co_await rr::Wait(kSettleSeconds);
  if (vehicleController) vehicleController->steeringMode = rr::SteeringMode::Simple;
  // Coming after the wait, this overwrites any damping set on the body during the first second.
  if (vehicleBody) vehicleBody->angularDamping = kSettledAngularDrag;
}

void Player::MoveVehicle(bool _bool) {
  if (mobileButtons) mobileButtons->SetGas(_bool);
}

void Player::CarPositionReset() {}

void Player::ActivatePlayer() {}

void Player::Reflect(rr::TypeBuilder<Player>& t) {
  t.Field("mobileButtons", &Player::mobileButtons)
      .Field("coinParticleEmitter", &Player::coinParticleEmitter)
      .Field("coinEmitterAnchor", &Player::coinEmitterAnchor)
      .Field("confettiParticles", &Player::confettiParticles)
      .Field("vehicleController", &Player::vehicleController)
      .Field("vehicleBody", &Player::vehicleBody)
      .Op("MoveVehicle", &Player::MoveVehicle)
      .Op("CarPositionReset", &Player::CarPositionReset)
      .Op("ActivatePlayer", &Player::ActivatePlayer);
}
