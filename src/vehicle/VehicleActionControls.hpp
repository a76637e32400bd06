// The truck's trick controls as named control actions: "boost", "nos", "spin" and "reset".
//
// It sits with the level manager in the gameplay scene, so one set of controls and one pair of
// force values serve whichever truck the player chose, and the boost and the spin go through
// the manager's own truck actions (the spin trick's boost, delay, clap and cooldown). Each press
// acts once: boost is the manager's BoostVehicle(`boostForce`), nos its Nos(), spin its
// Rotate360Vehicle(`spinBoostForce`), and reset the truck's own stuck reset (VehiclePlayer's
// ResetVehicle: 2 m up, upright, stopped). Presses count only while the level's truck is
// switched on, so nothing fires before the level starts, and only while the level still takes
// the player's controls, so nothing fires once it is complete or failed.
//
// It also applies the player's saved assists each frame: "boostToggle" and "handbrakeToggle"
// make a press of the control switch it on and the next press off (a boost switched on boosts
// again each time the last boost is over, until it is switched off); "autoThrottle" and
// "steeringAssist" set the truck controller's assists, the steering along the points of the
// level's "Route" object. Leaving the scene switches the toggles off.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "vehicle/LevelHost.hpp"

#include <cstdint>

class VehicleActionControls : public rr::Component {
 public:
  // The manager whose truck the controls act on; the scene's level manager when left empty.
  rr::Ref<LevelHost> levelManager;
  float boostForce = 150;
  float spinBoostForce = 100;

  void Update() override;
  void OnDestroy() override;
  // The same actions for the on-screen buttons.
  void Boost();
  void Nos();
  void Spin();
  void ResetTruck();

  static void Reflect(rr::TypeBuilder<VehicleActionControls>& t);

 private:
  // The level whose truck takes the actions now, or null.
  LevelHost* Level() const;
  void ApplyAssists(LevelHost& level);
  int64_t nextBoostUs_ = 0;
};
