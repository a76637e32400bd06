// What the player truck's code asks of the level it is driven in: the HUD's coin emitter, the
// follow camera, the level's truck, whether the player may still drive it, the trick actions
// and the fail panel on the truck's death. The gameplay scene's level manager is the one
// implementation; it sets `instance` when it is created and clears it on its destroy only if it
// still points at itself. The truck code reaches the level through `instance` alone, tested
// before use, so it needs nothing of the gameplay code.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/Ref.hpp"
#include "platform/engine/core/TypeRegistry.hpp"

namespace rr {
class SceneObject;
class FollowCamera;
class UiParticleEmitter;
}  // namespace rr

class VehiclePlayer;

// Why a run failed, for the fail panel.
enum class LevelFailReason { Unknown, TimeUp, FellOff, Wrecked };

class LevelHost : public rr::Component {
 public:
  static inline rr::Ref<LevelHost> instance;

  // The HUD's flying-coin emitter; null when the scene has none.
  virtual rr::Ref<rr::UiParticleEmitter> HudCoinEmitter() const = 0;
  // The kit camera that follows the truck; null when the scene has none.
  virtual rr::Ref<rr::FollowCamera> TruckCamera() const = 0;
  // The truck created for this run and its game component; null before it exists.
  virtual rr::Ref<rr::SceneObject> Truck() const = 0;
  virtual rr::Ref<VehiclePlayer> TruckPlayer() const = 0;
  // False once the run is over (the level is complete or failed): from then on the player's
  // controls do nothing to the truck.
  virtual bool PlayerControlsOn() const = 0;

  // The trick actions that controls and scene events call.
  virtual void BoostVehicle(float force) = 0;
  virtual void Nos() = 0;
  virtual void Rotate360Vehicle(float force) = 0;
  // Fails the level, saying why on the fail panel (the truck's death: Wrecked).
  virtual void FailLevel(LevelFailReason why) = 0;

  // No fields or operations of its own: the implementation lists them.
  static void Reflect(rr::TypeBuilder<LevelHost>& t);
};
