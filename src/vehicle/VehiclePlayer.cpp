/*
 * Passes the truck's operations on to its booster and reset components, the touch buttons, and the
 * level and audio instances, testing each reference before use. Start-up and the spin run as
 * routines of this component, and the spin's id stays in `rotationRoutine` so that a new request
 * can stop the running one. `controlsOff_` gates gas, spin, reset, boost and NOS and is not set
 * back to false here; the field-of-view kick and the death handling do not look at it.
 */
#include "vehicle/VehiclePlayer.hpp"

#include "audio/AudioManager.hpp"
#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/core/World.hpp"
#include "platform/engine/time/Clock.hpp"
#include "platform/vehicle/AIDriver.hpp"
#include "vehicle/LevelHost.hpp"

#include <cmath>

namespace {

constexpr float kSpinTurn = 360;  // degrees
constexpr float kSettledAngularDrag = 2;

// Keeps the controller switched off for as long as a spin's frame lives; it comes back on when
// the spin ends or is stopped (cut by a new spin, which switches it off again at once, or by its
// truck being switched off).
class ControllerOff {
 public:
  explicit ControllerOff(rr::Ref<rr::VehicleController> c) : controller_(c) {
    if (controller_) controller_->SetEnabled(false);
  }
  ~ControllerOff() {
    if (rr::VehicleController* c = controller_.Get()) c->SetEnabled(true);
  }
  // A copy's destructor would switch the controller back on while the spin was still running, so
  // copying is ruled out.
  ControllerOff(const ControllerOff&) = delete;
  ControllerOff& operator=(const ControllerOff&) = delete;

 private:
  rr::Ref<rr::VehicleController> controller_;
};

// A yaw read back from a rotation, rounded to a whole degree with halves to the even one.
float RoundYaw(float yaw) { return rr::RoundHalfEven(std::round(yaw * 1000.0f) / 1000.0f); }

}  // namespace

void VehiclePlayer::OnStart() { StartRoutine(StartUp()); }

rr::Routine VehiclePlayer::StartUp() {
  if (LevelHost* level = LevelHost::instance.Get()) {
    coinParticleEmitter = level->HudCoinEmitter();
    if (coinParticleEmitter && coinEmitterAnchor) coinParticleEmitter->SetAnchor(coinEmitterAnchor);
  }
  mobileButtons = rr::World::Current().FindObjectOfType<rr::TouchDriveButtons>(true);
  co_await wait;
  // Both references are tested after the wait, since either object may have gone during it.
  if (vehicleController) vehicleController->steeringMode = rr::SteeringMode::Simple;
  if (vehicleBody) vehicleBody->angularDamping = kSettledAngularDrag;
}

void VehiclePlayer::MoveVehicle(bool _bool) {
  // Once the controls are off even a release is ignored; PlayerControlsOff does that release
  // itself.
  if (controlsOff_) return;
  if (mobileButtons) mobileButtons->SetGas(_bool);
}

void VehiclePlayer::Rotate360() {
  if (controlsOff_ || !Owner().ActiveInHierarchy()) return;
  // The old spin has to be stopped before the new one starts: its guard switches the controller on
  // as it goes, and in the other order that would leave the controller on during the new spin.
  if (IsRoutineRunning(rotationRoutine)) {
    StopRoutine(rotationRoutine);
    rotationRoutine = {};
  }
  rotationRoutine = StartRoutine(Spin());
}

rr::Routine VehiclePlayer::Spin() {
  ControllerOff off(vehicleController);
  rr::Transform& root = GetTransform();
  float total = 0;
  // `rotationSpeed` must be above zero for the total to reach the full turn. At 140 and frames of
  // 0.02 s each step is 2.8 degrees, so the loop ends after 129 steps at 361.2.
  while (total < kSpinTurn) {
    const float step = rotationSpeed * rr::Clock::Delta();
    root.Rotate({0, step, 0});
    total += step;
    co_await rr::NextFrame();
  }
  rr::Vec3 euler = root.Euler();
  // For example, 91.49998 becomes 91.5 and then 92, while 90.50001 becomes 90.5 and then 90. Pitch
  // and roll are written back as they were read.
  euler.y = RoundYaw(euler.y);
  root.SetEuler(euler);
  rotationRoutine = {};
}

void VehiclePlayer::TriggerFOVChange() {
  if (vehicleBoosterEffect) vehicleBoosterEffect->TriggerFOVChange();
}

void VehiclePlayer::ResetVehicle() {
  if (controlsOff_) return;
  if (vehicleTransformReset) vehicleTransformReset->ResetVehicle();
}

void VehiclePlayer::TriggerBooster(float force) {
  if (controlsOff_ || !vehicleBoosterEffect) return;
  vehicleBoosterEffect->TriggerBoost(force);
  vehicleBoosterEffect->TriggerFOVChange();
}

void VehiclePlayer::Nos() {
  if (controlsOff_ || !vehicleBoosterEffect) return;
  vehicleBoosterEffect->Nos();
  // The kick is asked for on each accepted call, because Nos() returns nothing to tell whether a
  // burn began.
  vehicleBoosterEffect->TriggerFOVChange();
}

void VehiclePlayer::OnPlayerDeath() {
  if (LevelHost::instance) LevelHost::instance->FailLevel(LevelFailReason::Wrecked);
  if (AudioManager::instance) AudioManager::instance->StopAllCrowdSounds();
}

void VehiclePlayer::PlayerControlsOff() {
  controlsOff_ = true;
  // Goes to the buttons directly, as MoveVehicle would already return early here.
  if (mobileButtons) mobileButtons->SetGas(false);
  rr::VehicleController* controller = vehicleController.Get();
  if (!controller) controller = Owner().GetComponentInChildren<rr::VehicleController>(true);
  if (!controller) return;
  // A driver writes the inputs itself; stopped, it leaves them as they were, so they are
  // cleared after it.
  if (rr::AIDriver* driver = controller->Owner().GetComponent<rr::AIDriver>()) driver->SetEnabled(false);
  controller->playerControlled = false;
  controller->throttleInput = controller->brakeInput = controller->steerInput = controller->handbrakeInput = 0;
}

void VehiclePlayer::Reflect(rr::TypeBuilder<VehiclePlayer>& t) {
  t.Field("vehicleController", &VehiclePlayer::vehicleController)
      .Field("vehicleTransformReset", &VehiclePlayer::vehicleTransformReset)
      .Field("vehicleBoosterEffect", &VehiclePlayer::vehicleBoosterEffect)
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
