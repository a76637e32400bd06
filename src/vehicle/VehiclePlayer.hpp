// The player truck's entry point for the level logic: the level manager takes it from the
// truck it creates and calls it for boosts, NOS, the 360° spin and resets; the level scripts
// call it for the camera's field-of-view kick; the truck's death shows the fail panel. The
// boost, NOS, kick and reset are carried out by the truck's own components.
//
// When it starts it points the HUD's flying-coin emitter at the truck, finds the on-screen
// driving buttons and, a second later, gives the controller simple steering and the body an
// angular drag of 2.
//
// The 360° spin turns the truck's root about its own vertical axis at `rotationSpeed` with the
// controller switched off, overshooting by up to one frame's step, then rounds the yaw to a
// whole degree (halves to the even one). The yaw is first taken to a thousandth of a degree, so
// the float noise of reading it back from the rotation does not decide which way a half goes.
// A new spin cuts a running one and turns a full turn from there; the controller comes back on
// when the last spin ends, or when a spin is cut short by its truck being switched off. A
// switched-off truck does not spin.
//
// When the run is over the level takes the truck out of the player's hands for good
// (PlayerControlsOff): the controller stops reading the controls and lets go of them, an AI
// driver standing in for the player stops, and the player's operations (gas, spin, reset,
// boost, NOS) do nothing from then on.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/presentation/ParticleSystem.hpp"
#include "platform/engine/time/Routine.hpp"
#include "platform/engine/ui/UiParticleEmitter.hpp"
#include "platform/physics/RigidBody.hpp"
#include "platform/vehicle/TouchDriveButtons.hpp"
#include "platform/vehicle/VehicleController.hpp"
#include "vehicle/VehicleBoosterEffect.hpp"
#include "vehicle/VehicleTransformReset.hpp"

#include <vector>

class VehiclePlayer : public rr::Component {
 public:
  rr::Ref<rr::VehicleController> vehicleController;
  rr::Ref<rr::TouchDriveButtons> mobileButtons;
  // The truck's reset and boost components; they come with the player truck.
  rr::Ref<VehicleTransformReset> vehicleTransformReset;
  rr::Ref<VehicleBoosterEffect> vehicleBoosterEffect;
  rr::Ref<rr::UiParticleEmitter> coinParticleEmitter;
  rr::Ref<rr::SceneObject> coinEmitterAnchor;
  std::vector<rr::Ref<rr::ParticleSystem>> confettiParticles;
  rr::Ref<rr::RigidBody> vehicleBody;
  float rotationSpeed = 140;
  rr::Ref<rr::SceneObject> cameraOrbit;
  rr::RoutineId rotationRoutine;
  // The start routine's one second of scaled time, made once.
  rr::detail::WaitAwaiter wait = rr::Wait(1.0);

  // Holds the on-screen gas button down (true) or lets go (false).
  void MoveVehicle(bool _bool);
  void Rotate360();
  void TriggerFOVChange();
  void ResetVehicle();
  void TriggerBooster(float force);
  void Nos();
  // The fail panel through the level manager, then the crowd falls silent.
  void OnPlayerDeath();
  void PlayerControlsOff();
  bool PlayerControlsOn() const { return !controlsOff_; }

  void OnStart() override;

  static void Reflect(rr::TypeBuilder<VehiclePlayer>& t);

 private:
  rr::Routine StartUp();
  rr::Routine Spin();

  bool controlsOff_ = false;
};
