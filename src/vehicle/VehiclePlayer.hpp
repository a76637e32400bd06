// The player truck's entry point for the level logic: the level manager takes it from the
// truck it creates and calls it for boosts, NOS, the 360° spin and resets; the level scripts
// call it for the camera's field-of-view kick; the truck's death shows the fail panel. The
// boost, reset and spin are carried out by the truck's own components.
#pragma once

#include "platform/engine/Component.hpp"
#include "platform/engine/ParticleSystem.hpp"
#include "platform/engine/Routine.hpp"
#include "platform/engine/TypeRegistry.hpp"
#include "platform/engine/UiParticleEmitter.hpp"
#include "platform/physics/RigidBody.hpp"
#include "platform/vehicle/TouchDriveButtons.hpp"
#include "platform/vehicle/VehicleController.hpp"

#include <vector>

class VehicleTransformReset;
class VehicleBoosterEffect;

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

  static void Reflect(rr::TypeBuilder<VehiclePlayer>& t);
};
