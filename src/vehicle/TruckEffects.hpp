// The player truck's own effects, drawn by its particle systems (each seeded in data, so a run
// draws the same puffs; nothing here touches the game's random source or the truck's motion):
//
// - `tyreSmoke` smokes at `smokeRate` a second while the truck slides on the ground: at least
//   two wheels down and either its sideways speed over `slideSpeed` m/s or the handbrake on
//   above `slideSpeed` m/s of speed; otherwise it stops emitting.
// - `landingDust` bursts `dustBurst` puffs when the truck comes down after `airTime` seconds
//   or more with every wheel off the ground.
// - `sparks` bursts `sparkBurst` sparks at the contact point of a hit of `hitSpeed` m/s or
//   more against anything solid that is not underneath the truck.
// - `nosFlames` burn while the truck's NOS burn runs (its VehicleBoosterEffect's isNOSActive).
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/Ref.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/presentation/ParticleSystem.hpp"

#include <vector>

namespace rr {
class VehicleController;
class RigidBody;
}  // namespace rr
class VehicleBoosterEffect;

class TruckEffects : public rr::Component {
 public:
  rr::Ref<rr::ParticleSystem> tyreSmoke;
  rr::Ref<rr::ParticleSystem> landingDust;
  rr::Ref<rr::ParticleSystem> sparks;
  std::vector<rr::Ref<rr::ParticleSystem>> nosFlames;
  float slideSpeed = 4;
  float smokeRate = 40;
  float airTime = 0.35f;
  int32_t dustBurst = 40;
  float hitSpeed = 7;
  int32_t sparkBurst = 30;

  bool Sliding() const { return sliding_; }

  void OnStart() override;
  void Update() override;
  void OnContactEnter(const rr::Contact& c) override;

  static void Reflect(rr::TypeBuilder<TruckEffects>& t);

 private:
  rr::Ref<rr::VehicleController> vehicle_;
  rr::Ref<rr::RigidBody> body_;
  rr::Ref<VehicleBoosterEffect> booster_;
  float airborne_ = 0;
  bool sliding_ = false;
  bool nosShown_ = false;
};
