// A light start-up component of the player truck: it points the HUD's flying-coin emitter at
// the truck, finds the on-screen driving buttons and, a second later (scaled time), gives the
// controller simple steering and the body an angular drag of 2. MoveVehicle holds the
// on-screen gas button down or lets it go.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/presentation/ParticleSystem.hpp"
#include "platform/engine/time/Routine.hpp"
#include "platform/engine/ui/UiParticleEmitter.hpp"
#include "platform/physics/RigidBody.hpp"
#include "platform/vehicle/TouchDriveButtons.hpp"
#include "platform/vehicle/VehicleController.hpp"

#include <vector>

class Player : public rr::Component {
 public:
  static inline rr::Ref<Player> instance;  // nothing sets or reads it
  rr::Ref<rr::TouchDriveButtons> mobileButtons;
  rr::Ref<rr::UiParticleEmitter> coinParticleEmitter;
  rr::Ref<rr::SceneObject> coinEmitterAnchor;
  std::vector<rr::Ref<rr::ParticleSystem>> confettiParticles;
  rr::Ref<rr::VehicleController> vehicleController;
  rr::Ref<rr::RigidBody> vehicleBody;

  void OnStart() override;

  void MoveVehicle(bool _bool);
  void CarPositionReset();
  void ActivatePlayer();

  static void Reflect(rr::TypeBuilder<Player>& t);

 private:
  rr::Routine StartUp();
};
