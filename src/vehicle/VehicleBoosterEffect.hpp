// The player truck's boost, nitrous burst (NOS) and the camera's field-of-view kick.
//
// A boost doubles the controller's maximum engine torque and writes its speed value, widens
// the follow camera's target field of view to 60, plays the boost flames and sounds, and for
// `boostDuration` of scaled time pushes the truck forward with a mass-independent acceleration
// of `currentBoostForce` x frame time, once per frame. Then it writes back the torque, speed
// value and target field of view taken when the component started (not the ones just before
// the boost), so overlapping boosts and NOS burns end on those values. The boost is a task of
// its own: it goes on while the component is disabled and ends without further effect once the
// truck or this component is gone.
//
// A NOS burn adds `nosBoostForce` to the torque for `nosDuration`, writes back the torque it
// found, then waits `cooldownTime`; it fires only when neither a burn nor its cooldown runs.
//
// A kick writes the engine camera's field of view straight: out to `targetFOV` over
// `transitionDuration`, held for half a second, back to the start-time value over the same
// time. While it runs it holds the follow camera's field of view, so the follow camera's own
// easing towards its target does not pull the view back in between. Kicks and NOS burns are
// routines of this component and stop when the truck is switched off; a NOS burn cut short that
// way writes its torque back and leaves NOS ready.
//
// A switched-off truck takes no boost (the force is still set) and no NOS. A boost or NOS asked
// for before the component has started takes the start values first, so the values every boost
// returns to are the truck's own whatever comes first.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/presentation/ParticleSystem.hpp"
#include "platform/engine/time/Routine.hpp"
#include "platform/engine/time/Task.hpp"
#include "platform/vehicle/FollowCamera.hpp"
#include "platform/vehicle/VehicleController.hpp"

#include <string>
#include <vector>

class VehicleBoosterEffect : public rr::Component {
 public:
  rr::Ref<rr::VehicleController> carController;
  rr::Ref<rr::FollowCamera> vehicleCamera;
  float targetFOV = 70;
  float transitionDuration = 1;
  float originalFOV = 0;
  float currentBoostForce = 50;
  float boostDuration = 3;
  float boostMultiplier = 2;
  float originalTorque = 0;
  float originalSpeedLimit = 0;
  float originalCameraFOV = 0;
  bool use_particles = false;
  std::vector<rr::Ref<rr::ParticleSystem>> boostParticles;
  bool use_sound = false;
  std::vector<std::string> SoundKey;
  float nosBoostForce = 50;
  float nosDuration = 5;
  float cooldownTime = 10;
  bool isNOSActive = false;
  bool isOnCooldown = false;
  bool fovChanged = false;

  // Takes the controller, the follow camera and the values every boost and kick return to
  // (unless a boost or NOS before the start has taken them already).
  void OnStart() override;

  // Fire and forget; without a controller they only set the force.
  void TriggerBoost();
  void TriggerBoost(float force);
  // The boost itself; it runs at once up to its first frame wait.
  rr::Task ApplyBoost(rr::Ref<rr::VehicleController> controller);
  void TriggerFOVChange();
  rr::Routine SmoothFOVChange(float newFOV, float duration);
  void Nos();
  // How ready the NOS is for the HUD: 1 ready, 0 while it burns, rising through the cooldown.
  float NosReadiness() const;

  static void Reflect(rr::TypeBuilder<VehicleBoosterEffect>& t);

 private:
  // Touches the component only through `self`, which reads null once it is gone.
  static rr::Task Boost(rr::Ref<VehicleBoosterEffect> self, rr::Ref<rr::VehicleController> controller);
  rr::Routine NosRoutine();
  void TakeStartValues();
  void PlayBoostEffects();
  void StopBoostEffects();

  bool startValuesTaken_ = false;
  double cooldownStartedAt_ = -1;  // game time the present cooldown began
};
