/*
 * Runs the truck's two timed power-ups, the boost and NOS, and the camera's field-of-view kick.
 * TriggerBoost and Nos first call TakeStartValues, which records the torque, speed limit and field
 * of view found at the start. The boost is a task that writes those values back when its time is
 * up, while the kick and NOS run as routines of this component. `fovChanged` keeps a running boost
 * from starting a second kick, and `isOnCooldown` keeps NOS from starting twice.
 */
#include "vehicle/VehicleBoosterEffect.hpp"

#include "audio/AudioManager.hpp"
#include "platform/engine/core/Log.hpp"
#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/core/World.hpp"
#include "platform/engine/presentation/Camera.hpp"
#include "platform/engine/time/Clock.hpp"
#include "platform/physics/RigidBody.hpp"
#include "vehicle/LevelHost.hpp"

#include <algorithm>

namespace {

constexpr float kBoostCameraFOV = 60;  // the follow camera's target during a boost
constexpr double kKickHold = 0.5;      // seconds the kick holds its widest view

// Holds the follow camera's field of view for as long as a kick's frame lives, however the kick
// ends (run out or stopped with its truck).
class FieldOfViewHold {
 public:
  explicit FieldOfViewHold(rr::Ref<rr::FollowCamera> camera) : camera_(camera) {
    if (camera_) camera_->HoldFieldOfView();
  }
  ~FieldOfViewHold() {
    // The camera may have gone while the kick was running, so the reference is tested again.
    if (rr::FollowCamera* c = camera_.Get()) c->ReleaseFieldOfView();
  }
  // A copy would release the same hold a second time.
  FieldOfViewHold(const FieldOfViewHold&) = delete;
  FieldOfViewHold& operator=(const FieldOfViewHold&) = delete;

 private:
  rr::Ref<rr::FollowCamera> camera_;
};

// A NOS burn whose routine is cut short (its truck switched off) writes back the torque it
// found and leaves NOS ready, instead of keeping the extra torque and a cooldown that never ends.
struct NosBurn {
  rr::Ref<VehicleBoosterEffect> self;
  rr::Ref<rr::VehicleController> controller;
  float stored = 0;
  // True until the routine has written the torque back itself. After that the destructor leaves
  // the torque alone, so a change made during the cooldown is not overwritten.
  bool burning = true;

  // Runs at the normal end of the routine as well, where both flags are already false and clearing
  // them changes nothing.
  ~NosBurn() {
    VehicleBoosterEffect* s = self.Get();
    if (!s) return;
    if (burning && controller) controller->maxEngineTorque = stored;
    s->isNOSActive = false;
    s->isOnCooldown = false;
  }
};

}  // namespace

void VehicleBoosterEffect::OnStart() { TakeStartValues(); }

// Records once only: a later call could catch torque or speed while a boost has them raised, and
// would then make those the values to restore. It is also called by the triggers, so an effect
// started before OnStart still has its values.
void VehicleBoosterEffect::TakeStartValues() {
  if (startValuesTaken_) return;
  startValuesTaken_ = true;
  carController = Owner().GetComponent<rr::VehicleController>();
  // A level's answer replaces a camera set in data, even when that answer is null; the search on
  // the next line then fills the gap.
  if (LevelHost* level = LevelHost::instance.Get()) vehicleCamera = level->TruckCamera();
  if (!vehicleCamera) vehicleCamera = rr::World::Current().FindObjectOfType<rr::FollowCamera>(true);
  if (carController) {
    originalTorque = carController->maxEngineTorque;
    originalSpeedLimit = carController->speed;
  }
  // Two copies with separate uses: the kick eases the camera back to `originalFOV`, and the boost
  // gives `originalCameraFOV` back to the follow camera as its target.
  if (vehicleCamera) originalCameraFOV = originalFOV = vehicleCamera->targetFieldOfView;
}

// --- Boost ---

void VehicleBoosterEffect::TriggerBoost() {
  if (!Owner().ActiveInHierarchy()) return;
  TakeStartValues();
  if (carController) ApplyBoost(carController);
}

// The force is stored even when the boost is refused, and a boost already running uses it from its
// next frame, since its loop reads the field each time.
void VehicleBoosterEffect::TriggerBoost(float force) {
  currentBoostForce = force;
  TriggerBoost();
}

rr::Task VehicleBoosterEffect::ApplyBoost(rr::Ref<rr::VehicleController> controller) { return Boost(this, controller); }

// The references are taken by value, so the coroutine keeps its own, and they are tested after
// each wait because the truck may go away during the boost.
rr::Task VehicleBoosterEffect::Boost(rr::Ref<VehicleBoosterEffect> self, rr::Ref<rr::VehicleController> controller) {
  if (!self || !controller) co_return;
  if (!self->fovChanged) {
    self->TriggerFOVChange();
    self->fovChanged = true;
  }
  controller->maxEngineTorque *= self->boostMultiplier;
  // The force is added before multiplying: with a multiplier of 2, a speed limit of 100 and a
  // force of 150, the limit becomes 2 x (100 + 150) = 500.
  controller->speed = self->boostMultiplier * (controller->speed + self->currentBoostForce);
  if (self->vehicleCamera) self->vehicleCamera->targetFieldOfView = kBoostCameraFOV;
  self->PlayBoostEffects();

  rr::Ref<rr::RigidBody> body = controller->Owner().GetComponent<rr::RigidBody>();
  if (body) {
    // Whole microseconds, so the boost lasts exactly its frames on any clock.
    const int64_t end = rr::Clock::GameMicros() + rr::detail::SecondsToMicros(self->boostDuration);
    while (body && rr::Clock::GameMicros() < end) {
      // The forward direction is read afresh each frame, so the push follows the truck as it
      // turns.
      body->ApplyForce(body->GetTransform().Forward() * (self->currentBoostForce * rr::Clock::Delta()),
                       rr::ForceKind::Acceleration);
      co_await rr::Yield();
      if (!self || !controller) co_return;
    }
  }

  // Writes back the values recorded at the start, not the ones this boost found when it began.
  controller->maxEngineTorque = self->originalTorque;
  controller->speed = self->originalSpeedLimit;
  if (self->vehicleCamera) self->vehicleCamera->targetFieldOfView = self->originalCameraFOV;
  self->StopBoostEffects();
  self->fovChanged = false;
}

void VehicleBoosterEffect::PlayBoostEffects() {
  if (use_particles)
    for (const auto& ps : boostParticles)
      if (ps) ps->Play();
  if (use_sound)
    if (AudioManager* audio = AudioManager::instance.Get())
      for (const auto& key : SoundKey)
        if (!key.empty()) audio->PlaySFX(key);
}

// Particles are stopped whatever `use_particles` says, so switching that off during a boost does
// not leave them playing.
void VehicleBoosterEffect::StopBoostEffects() {
  for (const auto& ps : boostParticles)
    if (ps) ps->Stop();
  if (use_sound)
    if (AudioManager* audio = AudioManager::instance.Get())
      for (const auto& key : SoundKey)
        if (!key.empty()) audio->StopSFX(key);
}

// --- Field-of-view kick ---

void VehicleBoosterEffect::TriggerFOVChange() {
  if (vehicleCamera) StartRoutine(SmoothFOVChange(targetFOV, transitionDuration));
}

// Eases to the new view over `duration`, holds it, then eases back to `originalFOV` over
// `duration` again: with 1 s the kick takes about 2.5 s. It writes to the driven camera itself, so
// the follow camera's own control of the view is held meanwhile.
rr::Routine VehicleBoosterEffect::SmoothFOVChange(float newFOV, float duration) {
  rr::FollowCamera* follow = vehicleCamera.Get();
  rr::Ref<rr::Camera> camera = follow ? follow->DrivenCamera() : nullptr;
  if (!camera) co_return;
  FieldOfViewHold hold(vehicleCamera);

  const float startFOV = camera->fieldOfView;
  float elapsed = 0;
  // A duration of zero skips the loop, so the division inside it cannot be by zero.
  while (elapsed < duration) {
    elapsed += rr::Clock::Delta();
    // Clamping stops the last step from overshooting. From 60 to 80 degrees, a quarter of the way
    // through gives 60 + 0.25 x 20 = 65.
    camera->fieldOfView = startFOV + rr::Clamp01(elapsed / duration) * (newFOV - startFOV);
    co_await rr::NextFrame();
    if (!camera) co_return;
  }
  camera->fieldOfView = newFOV;
  co_await rr::Wait(kKickHold);
  if (!camera) co_return;

  elapsed = 0;
  while (elapsed < duration) {
    elapsed += rr::Clock::Delta();
    camera->fieldOfView = newFOV + rr::Clamp01(elapsed / duration) * (originalFOV - newFOV);
    co_await rr::NextFrame();
    if (!camera) co_return;
  }
  // The loop's last step already lands on this value; the line matters when a zero duration
  // skipped the loop.
  camera->fieldOfView = originalFOV;
}

// --- NOS ---

void VehicleBoosterEffect::Nos() {
  // The cooldown flag is set for the burn as well as the wait after it, so this one test blocks a
  // second NOS in both.
  if (isOnCooldown || !Owner().ActiveInHierarchy()) return;
  TakeStartValues();
  StartRoutine(NosRoutine());
}

// Raises the torque for `nosDuration`, writes it back, then waits out `cooldownTime`.
// `isNOSActive` covers the burn alone.
rr::Routine VehicleBoosterEffect::NosRoutine() {
  isNOSActive = true;
  isOnCooldown = true;
  // The burn writes back to the controller it added to, never to one it did not read.
  NosBurn burn{this, carController, carController ? carController->maxEngineTorque : 0.0f};
  if (burn.controller) burn.controller->maxEngineTorque = burn.stored + nosBoostForce;
  rr::Log::Info("NOS Activated!");

  co_await rr::Wait(nosDuration);
  if (burn.controller) burn.controller->maxEngineTorque = burn.stored;
  burn.burning = false;
  isNOSActive = false;
  // NosReadiness counts from this moment, so it must be set as the burn ends and not when NOS is
  // triggered.
  cooldownStartedAt_ = rr::Clock::GameTime();
  rr::Log::Info("NOS Deactivated. Cooldown started.");

  co_await rr::Wait(cooldownTime);
  isOnCooldown = false;
  rr::Log::Info("NOS is ready to use again.");
}

// Gives 1 when NOS is ready, 0 during the burn, and in between the share of the cooldown that has
// passed: 4 s into a 10 s cooldown gives 0.4. The test for a cooldown of zero or less comes first
// because the division needs a positive time.
float VehicleBoosterEffect::NosReadiness() const {
  if (!isOnCooldown) return 1;
  if (isNOSActive || cooldownStartedAt_ < 0 || cooldownTime <= 0) return 0;
  const double part = (rr::Clock::GameTime() - cooldownStartedAt_) / cooldownTime;
  return static_cast<float>(std::clamp(part, 0.0, 1.0));
}

// TriggerBoost has two overloads, so a lambda picks the one with a force; the unary plus turns it
// into a plain function pointer.
void VehicleBoosterEffect::Reflect(rr::TypeBuilder<VehicleBoosterEffect>& t) {
  t.Field("carController", &VehicleBoosterEffect::carController)
      .Field("vehicleCamera", &VehicleBoosterEffect::vehicleCamera)
      .Field("targetFOV", &VehicleBoosterEffect::targetFOV)
      .Field("transitionDuration", &VehicleBoosterEffect::transitionDuration)
      .Field("originalFOV", &VehicleBoosterEffect::originalFOV)
      .Field("currentBoostForce", &VehicleBoosterEffect::currentBoostForce)
      .Field("boostDuration", &VehicleBoosterEffect::boostDuration)
      .Field("boostMultiplier", &VehicleBoosterEffect::boostMultiplier)
      .Field("originalTorque", &VehicleBoosterEffect::originalTorque)
      .Field("originalSpeedLimit", &VehicleBoosterEffect::originalSpeedLimit)
      .Field("originalCameraFOV", &VehicleBoosterEffect::originalCameraFOV)
      .Field("use_particles", &VehicleBoosterEffect::use_particles)
      .Field("boostParticles", &VehicleBoosterEffect::boostParticles)
      .Field("use_sound", &VehicleBoosterEffect::use_sound)
      .Field("SoundKey", &VehicleBoosterEffect::SoundKey)
      .Field("nosBoostForce", &VehicleBoosterEffect::nosBoostForce)
      .Field("nosDuration", &VehicleBoosterEffect::nosDuration)
      .Field("cooldownTime", &VehicleBoosterEffect::cooldownTime)
      .Field("isNOSActive", &VehicleBoosterEffect::isNOSActive)
      .Field("isOnCooldown", &VehicleBoosterEffect::isOnCooldown)
      .Field("fovChanged", &VehicleBoosterEffect::fovChanged)
      .OpFn(
          "TriggerBoost", +[](VehicleBoosterEffect& b, float force) { b.TriggerBoost(force); })
      .Op("TriggerFOVChange", &VehicleBoosterEffect::TriggerFOVChange)
      .Op("Nos", &VehicleBoosterEffect::Nos);
}
