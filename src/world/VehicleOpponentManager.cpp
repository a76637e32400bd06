// Decisions:
// - The back-off's push is along the truck's own backward axis: a fixed world vector would shove
//   a truck that does not face +z sideways.
// - The back-off holds the brake at -1, the kit's reverse pedal; the AI's own brake values stay
//   within 0..1 (the kit clamps them).
// - Without a level or a truck at start the AI gets no target (it stands braking) and one warning
//   says why; the target is not looked for again later.
// - A switched-off truck ends its back-off at once: its routine stops with the object, and the
//   truck must come back driving forward with its AI on.
#include "world/VehicleOpponentManager.hpp"

#include "platform/engine/core/Log.hpp"
#include "platform/engine/core/SceneObject.hpp"
#include "platform/physics/RigidBody.hpp"
#include "platform/vehicle/VehicleController.hpp"
#include "vehicle/LevelHost.hpp"
#include "world/DestructionEffect.hpp"

rr::VehicleController* VehicleOpponentManager::Controller() const {
  rr::AIDriver* ai = aiCarController.Get();
  if (!ai) return nullptr;
  if (rr::VehicleController* v = ai->vehicle.Get()) return v;
  return ai->Owner().GetComponent<rr::VehicleController>();
}

bool VehicleOpponentManager::Wrecked() const { return destructionEffect && destructionEffect->DestructionStarted(); }

void VehicleOpponentManager::OnStart() {
  if (rr::VehicleController* v = Controller()) v->StartEngine();
  rr::AIDriver* ai = aiCarController.Get();
  if (!ai) {
    rr::Log::Warn("VehicleOpponentManager: {} has no AI driver", Owner().Path());
    return;
  }
  const LevelHost* level = LevelHost::instance.Get();
  if (!level) {
    rr::Log::Warn("VehicleOpponentManager: no level manager; {} stays idle", Owner().Path());
  } else if (!level->Truck()) {
    rr::Log::Warn("VehicleOpponentManager: the level has no current player; {} stays idle", Owner().Path());
  } else {
    target_ = level->Truck();
  }
  ai->ClearChaseTarget();
}

void VehicleOpponentManager::FixedUpdate() {
  rr::AIDriver* ai = aiCarController.Get();
  if (!ai) return;
  if (Wrecked()) {
    // A wreck drives no more.
    if (ai->Enabled()) ai->SetEnabled(false);
    if (rr::VehicleController* v = Controller()) {
      v->StopEngine();
      v->throttleInput = 0;
      v->brakeInput = 1;
    }
    return;
  }
  // With no target the AI stands braking: so it waits while the player's truck is switched off.
  const rr::SceneObject* target = target_.Get();
  if (target && target->ActiveInHierarchy()) ai->SetChaseTarget(target_);
  else ai->ClearChaseTarget();
}

void VehicleOpponentManager::TakeReverse() {
  if (!Owner().ActiveInHierarchy() || Wrecked()) return;
  if (reversing_) StopRoutine(reverse_);
  else if (rr::VehicleController* v = Controller()) savedCanReverse_ = v->canReverse;
  reverse_ = StartRoutine(Reverse());
}

rr::Routine VehicleOpponentManager::Reverse() {
  reversing_ = true;
  if (rr::AIDriver* ai = aiCarController.Get()) ai->SetEnabled(false);
  if (rr::VehicleController* v = Controller()) {
    // Straight back along the truck's own axis, whichever way it faces.
    if (rr::RigidBody* body = v->Body()) body->SetVelocity(v->GetTransform().Forward() * -kReversePush);
    v->canReverse = true;
    v->driveDirection = -1;
    v->brakeInput = -1;  // the kit's reverse pedal
  }
  co_await rr::Wait(kReverseSeconds);
  if (rr::VehicleController* v = Controller()) v->throttleInput = 0;
  EndReverse();
}

void VehicleOpponentManager::EndReverse() {
  if (!reversing_) return;
  reversing_ = false;
  if (rr::VehicleController* v = Controller()) {
    v->driveDirection = 1;
    v->brakeInput = 0;
    v->canReverse = savedCanReverse_;
  }
  if (rr::AIDriver* ai = aiCarController.Get()) ai->SetEnabled(true);
}

void VehicleOpponentManager::OnDisable() {
  // Switching the object off stops the back-off's routine: put back what it changed now, or
  // the truck would come back reversing with its AI off.
  EndReverse();
}

void VehicleOpponentManager::Reflect(rr::TypeBuilder<VehicleOpponentManager>& t) {
  t.Field("aiCarController", &VehicleOpponentManager::aiCarController)
      .Field("destructionEffect", &VehicleOpponentManager::destructionEffect)
      .Op("TakeReverse", &VehicleOpponentManager::TakeReverse);
}
