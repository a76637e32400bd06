// An opponent truck's game component: points the AI driver at the player's truck when it comes
// into play and backs the truck off for 3 s after a clash. The level scripts keep arrays of them.
//
// The target is the level's truck (LevelHost::Truck()) when the component starts; without a
// level or a truck the AI stays idle (no target: it stands braking) and one warning says why.
// While the target is switched off (objectives panel, cutscene) the AI has no target and brakes.
//
// TakeReverse (the trigger zone's clash event calls it) switches the AI off, pushes the truck
// back along its own backward axis at 1 m/s, and holds the reverse pedal (drive direction -1,
// brake -1, reversing allowed) for 3 s of scaled time; then the throttle is let off and the AI
// takes over. A clash during a back-off restarts the 3 s. Whatever the back-off changed (drive
// direction, brake, reverse permission, the AI's switch) is put back when it ends, also when the
// object is switched off in the middle of it. A wreck (its destruction has started) drives no
// more and backs off no more.
//
// Its destruction counts for the level's objective through the destruction component's events
// (the task manager counts each truck once, however often the wreck is hit again).
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/time/Routine.hpp"
#include "platform/vehicle/AIDriver.hpp"

namespace rr {
class VehicleController;
}  // namespace rr

class TriggerManager;
class DestructionEffect;

class VehicleOpponentManager : public rr::Component {
 public:
  rr::Ref<rr::AIDriver> aiCarController;
  // The truck's trigger zone (its scene events call TakeReverse); set in code only, as the
  // zone's type belongs to the gameplay code.
  rr::Ref<TriggerManager> triggerManager;
  rr::Ref<DestructionEffect> destructionEffect;

  static constexpr float kReverseSeconds = 3;
  static constexpr float kReversePush = 1;  // m/s

  void OnStart() override;
  void OnDisable() override;
  void FixedUpdate() override;

  void TakeReverse();

  bool IsReversing() const { return reversing_; }
  rr::Ref<rr::SceneObject> Target() const { return target_; }

  static void Reflect(rr::TypeBuilder<VehicleOpponentManager>& t);

 private:
  rr::VehicleController* Controller() const;
  rr::Routine Reverse();
  void EndReverse();
  bool Wrecked() const;

  rr::Ref<rr::SceneObject> target_;
  rr::RoutineId reverse_;
  bool reversing_ = false;
  bool savedCanReverse_ = true;
};
