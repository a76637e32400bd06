// The player truck's reactions to what it touches, sorted by the other object's tag. The truck
// carries a trigger zone around its body; whatever the zone (or the body) meets is tested:
//   "Hurdle"      turns red (on its own copy of its material, so its siblings keep their
//                 colour) and counts a hit, up to maxHit; a collision with it does the same;
//   "Finish"      latches the finish (CheckIfComplete := 1), drags the truck's turning to a halt;
//   "Fail"        latches the fail (CheckIfFail := 1) and freezes the truck's body (kinematic);
//                 once either line is latched the other does nothing;
//   "ParkingSpot" snaps the truck into the spot (body kinematic, the spot's x, z and rotation)
//                 until a passenger scene has played, leaves a copy of the spot with its zone
//                 switched off, and resets every TriggerManager's latches;
//   "Checkpoint"  remembers the checkpoint, removes it and plays "checkpoint";
//   "Coin"        adds 5 to CoinEarned, removes the coin and plays "coin".
// The tag tested is the other collider's object's, or, when that object has none of these tags
// and the collider moves with a rigid body on another object, that body's object's. Nothing
// here ends the level: the finish and fail zones' own events call the level script.
//
// The gameplay HUD's door button calls OpenCloseDoor: while parked it plays the pick-up or the
// drop-off scene by turns; the scene itself calls StopCutscene by name when it ends, which lets
// the truck drive on (and shows the seated passengers after a pick-up).
#pragma once

#include "gameplay/RideStatus.hpp"
#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/Math.hpp"
#include "platform/engine/core/SceneEvent.hpp"
#include "platform/engine/core/Statics.hpp"
#include "platform/engine/core/TypeRegistry.hpp"

#include <vector>

namespace rr {
class Collider;
struct Contact;
class RigidBody;
}  // namespace rr

class GameManager;

class PlayerManager : public rr::Component {
 public:
  static inline rr::Ref<PlayerManager> instance;  // the last one created
  RideStatus rideStatus = RideStatus::pending;
  rr::Ref<GameManager> gameManager;  // found in the scene when created; may be none
  std::vector<rr::Ref<rr::SceneObject>> rightDoors;
  std::vector<rr::Ref<rr::SceneObject>> leftDoors;
  rr::SceneEvent onDoorOpenEvent;
  rr::SceneEvent onDoorCloseEvent;
  rr::Ref<rr::SceneObject> getInDoorRef;
  rr::Ref<rr::SceneObject> passengerPickUpCutscene;
  rr::Ref<rr::SceneObject> passengerDroppingCutscene;
  rr::Ref<rr::SceneObject> sittingPassengers;
  rr::Ref<rr::SceneObject> currentCutscene;
  rr::Ref<rr::RigidBody> rigidbody;  // the truck's body, taken when created
  int hitCount = 0;
  int maxHit = 0;
  bool is_inParkingSlot = false;
  bool is_vehicleStopped = false;
  rr::Ref<rr::SceneObject> tempBusStop;
  rr::Vec3 NewPositionSavingPoint_Pos{};
  rr::Quat NewPositionSavingPoint_Rot{};
  static inline rr::Resettable<int> CheckIfFail{0};
  static inline rr::Resettable<int> CheckIfComplete{0};
  static inline rr::Resettable<int> CoinEarned{0};
  bool is_finish = false;
  bool is_fail = false;

  void OnCreate() override;
  void OnDestroy() override;
  void OnZoneEnter(rr::Collider& other) override;
  void OnContactEnter(const rr::Contact& contact) override;

  // From the HUD's door button: 1 (true) opens, 0 closes; while parked it plays a scene.
  void OpenCloseDoor(bool _condition);
  void PlayPassengerPickDropCutscene();
  // A two-second stop: drag on the turning, then RemoveDragForce.
  void StopVehicle();
  void SetDragForce();
  void RemoveDragForce();
  void CarPositionReset();
  // Called by name by the passenger scene when it ends.
  void StopCutscene();
  void OnHit();
  void LevelComlete();
  void DoorOpen();
  void DoorClose();
  void SetRandomPassengerLevelWithDealy();

  static void Reflect(rr::TypeBuilder<PlayerManager>& t);

 private:
  // The object whose tag decides: the collider's own, else its body's object when that carries
  // one of the tags this component reacts to.
  static rr::SceneObject* Touched(rr::Collider& other);
  void React(rr::SceneObject& other);
  void HitHurdle(rr::SceneObject& hurdle);
  void Park(rr::SceneObject& spot);
};
