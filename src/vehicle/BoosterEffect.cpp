/*
 * Runs a timed vehicle boost as a coroutine. Booster starts ApplyBoost, which records torque,
 * speed and field of view in a BoostRestore local, changes them, and pushes the body each frame
 * until a game-time deadline. Writing back is tied to the destruction of that local, so it covers
 * a normal end, an early co_return and a coroutine frame destroyed while waiting.
 */
#include "vehicle/BoosterEffect.hpp"

#include "audio/AudioManager.hpp"
#include "audio/SFXManager.hpp"
#include "platform/engine/core/Log.hpp"
#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/core/World.hpp"
#include "platform/engine/time/Clock.hpp"
#include "platform/physics/RigidBody.hpp"

namespace {

constexpr float kBoostCameraFOV = 60;

// What a boost found before it changed anything; written back when the boost's frame goes,
// whether it ran out or was stopped with its truck.
struct BoostRestore {
  // These are references, resolved again in the destructor, because the objects can disappear
  // while the routine waits.
  rr::Ref<BoosterEffect> self;
  rr::Ref<rr::VehicleController> controller;
  rr::Ref<rr::FollowCamera> camera;
  float torque = 0;
  float speed = 0;
  float fov = 0;

  // The particles are stopped whether or not `use_particles` is set.
  ~BoostRestore() {
    if (rr::VehicleController* c = controller.Get()) {
      c->maxEngineTorque = torque;
      c->speed = speed;
    }
    if (rr::FollowCamera* cam = camera.Get()) cam->targetFieldOfView = fov;
    if (BoosterEffect* s = self.Get())
      for (const auto& ps : s->boostParticles)
        if (ps) ps->Stop();
  }
};

}  // namespace

void BoosterEffect::OnStart() {
  instance = this;
  // Both lookups replace whatever the two fields held before.
  carController = Owner().GetComponent<rr::VehicleController>();
  vehicleCamera = rr::World::Current().FindObjectOfType<rr::FollowCamera>(true);
}

void BoosterEffect::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void BoosterEffect::Booster() {
  rr::Log::Info("Booster");
  if (carController) StartRoutine(ApplyBoost(carController));
}

rr::Routine BoosterEffect::ApplyBoost(rr::Ref<rr::VehicleController> controller) {
  rr::Log::Info("ApplyBoost");
  if (!controller) co_return;
  // Has to be filled before the writes below, or it would record the boosted values. Without a
  // camera `fov` is 0, but it is not written back because `camera` is null too.
  BoostRestore restore{this,
                       controller,
                       vehicleCamera,
                       controller->maxEngineTorque,
                       controller->speed,
                       vehicleCamera ? vehicleCamera->targetFieldOfView : 0.0f};

  controller->maxEngineTorque = restore.torque * boostMultiplier;
  controller->speed = restore.speed * boostMultiplier;
  if (vehicleCamera) vehicleCamera->targetFieldOfView = kBoostCameraFOV;
  if (use_particles)
    for (const auto& ps : boostParticles)
      if (ps) ps->Play();
  if (use_sound)
    if (AudioManager* audio = AudioManager::instance.Get(); audio && audio->sfxManager)
      for (const auto& key : SoundKey)
        if (!key.empty()) audio->sfxManager->PlaySFX(key);

  rr::Ref<rr::RigidBody> body = controller->Owner().GetComponent<rr::RigidBody>();
  // Without a body the boost ends here: the destructor puts torque and speed back in the same
  // call, while sounds already started are left alone.
  if (!body) co_return;
  const int64_t end = rr::Clock::GameMicros() + rr::detail::SecondsToMicros(boostDuration);
  // Body and controller are tested again after each wait, since either may be gone by the next
  // frame.
  while (body && controller && rr::Clock::GameMicros() < end) {
    // With a force of 5000, a 0.02 s frame applies an acceleration of 100.
    body->ApplyForce(body->GetTransform().Forward() * (boostForce * rr::Clock::Delta()), rr::ForceKind::Acceleration);
    co_await rr::NextFrame();
  }
}

void BoosterEffect::Reflect(rr::TypeBuilder<BoosterEffect>& t) {
  t.Field("carController", &BoosterEffect::carController)
      .Field("vehicleCamera", &BoosterEffect::vehicleCamera)
      .Field("boostForce", &BoosterEffect::boostForce)
      .Field("boostDuration", &BoosterEffect::boostDuration)
      .Field("boostMultiplier", &BoosterEffect::boostMultiplier)
      .Field("use_particles", &BoosterEffect::use_particles)
      .Field("boostParticles", &BoosterEffect::boostParticles)
      .Field("use_sound", &BoosterEffect::use_sound)
      .Field("SoundKey", &BoosterEffect::SoundKey)
      .Op("Booster", &BoosterEffect::Booster);
}
