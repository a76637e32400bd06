// A self-contained simple booster that a control in the scene can fire (`Booster`).
//
// Each boost takes the controller's maximum engine torque, its speed value and the camera's
// target field of view as they are at that moment, doubles the first two (by
// `boostMultiplier`), sets the target field of view to 60, plays the flames and the sounds, and
// for `boostDuration` of scaled time pushes the truck forward with a mass-independent
// acceleration of `boostForce` x frame time, once per frame. Then it writes the three values
// back and stops the flames; its sounds play on. It starts no field-of-view kick. The boost is a
// routine of this component: cut short (its truck switched off) it still writes the values
// back.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/presentation/ParticleSystem.hpp"
#include "platform/engine/time/Routine.hpp"
#include "platform/vehicle/FollowCamera.hpp"
#include "platform/vehicle/VehicleController.hpp"

#include <string>
#include <vector>

class BoosterEffect : public rr::Component {
 public:
  static inline rr::Ref<BoosterEffect> instance;

  rr::Ref<rr::VehicleController> carController;
  rr::Ref<rr::FollowCamera> vehicleCamera;
  float boostForce = 5000;
  float boostDuration = 3;
  float boostMultiplier = 2;
  bool use_particles = false;
  std::vector<rr::Ref<rr::ParticleSystem>> boostParticles;
  bool use_sound = false;
  std::vector<std::string> SoundKey;

  // Registers as `instance`; takes the controller on this object and the first follow camera.
  void OnStart() override;
  void OnDestroy() override;

  void Booster();
  rr::Routine ApplyBoost(rr::Ref<rr::VehicleController> controller);

  static void Reflect(rr::TypeBuilder<BoosterEffect>& t);
};
