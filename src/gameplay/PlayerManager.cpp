/*
 * Turns touches into changes of the truck's state. Zone entries go through Touched, which picks
 * the object whose tag counts, and then through React, which has one branch for each tag; solid
 * contacts use the same choice but act on hurdles alone. Parking, the passenger scene and
 * StopCutscene form a cycle that shares is_inParkingSlot, rideStatus and the body's kinematic
 * flag. StopVehicle and RemoveDragForce form a second, timed cycle around is_vehicleStopped.
 */
#include "gameplay/PlayerManager.hpp"

#include "audio/AudioManager.hpp"
#include "gameplay/GameManager.hpp"
#include "gameplay/TriggerManager.hpp"
#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/core/World.hpp"
#include "platform/engine/presentation/MeshRenderer.hpp"
#include "platform/engine/scene/Template.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/Contact.hpp"
#include "platform/physics/RigidBody.hpp"

#include <array>
#include <string_view>

namespace {

// Touched consults this list, so a new branch in React also needs its tag here, or the tag is
// missed when it sits on the body's object instead of the collider's.
constexpr std::array<std::string_view, 6> kReactTags{"Hurdle", "Finish", "Fail", "ParkingSpot", "Checkpoint", "Coin"};
constexpr float kLevelCompleteSeconds = 3;
constexpr float kStopSeconds = 2;
constexpr float kStopDrag = 5;
constexpr float kDriveDrag = 0.01f;
constexpr int kCoinValue = 5;

bool Reacts(const rr::SceneObject& o) {
  for (std::string_view tag : kReactTags)
    if (o.CompareTag(tag)) return true;
  return false;
}

void PlaySfx(const char* key) {
  if (AudioManager* audio = AudioManager::instance.Get()) audio->PlaySFX(key);
}

}  // namespace

void PlayerManager::OnCreate() {
  instance = this;
  // An owner without a RigidBody leaves this empty, which is why each later use tests it first.
  rigidbody = Owner().GetComponent<rr::RigidBody>();
  gameManager = rr::World::Current().FindObjectOfType<GameManager>();
}

void PlayerManager::OnDestroy() {
  // Another manager may have taken the instance since, so it is cleared only while it still points
  // here.
  if (instance.Get() == this) instance = nullptr;
}

rr::SceneObject* PlayerManager::Touched(rr::Collider& other) {
  rr::SceneObject* own = &other.Owner();
  // The collider's own tag wins: a "Coin" collider on a "Hurdle" body is treated as a coin.
  if (Reacts(*own)) return own;
  if (rr::SceneObject* body = other.BodyObject(); body && Reacts(*body)) return body;
  // With no known tag on either object the collider's own is returned, so the result is never null
  // and callers need no test.
  return own;
}

void PlayerManager::OnZoneEnter(rr::Collider& other) { React(*Touched(other)); }

void PlayerManager::OnContactEnter(const rr::Contact& contact) {
  rr::SceneObject* other = Touched(*contact.collider);
  if (other->CompareTag("Hurdle")) HitHurdle(*other);
}

void PlayerManager::React(rr::SceneObject& other) {
  if (other.CompareTag("Hurdle")) HitHurdle(other);
  if (other.CompareTag("Finish") && !is_finish && !is_fail) {
    CheckIfComplete = 1;
    is_finish = true;
    // Unlike StopVehicle, this branch schedules no removal, so the damping stays at 5 until
    // something else changes it.
    SetDragForce();
    Schedule("LevelComlete", kLevelCompleteSeconds);
  }
  if (other.CompareTag("Fail") && !is_finish && !is_fail) {
    CheckIfFail = 1;
    is_fail = true;
    // A kinematic body is not moved by forces, so driving input no longer pushes the truck.
    if (rigidbody) rigidbody->kinematic = true;
  }
  if (other.CompareTag("ParkingSpot") && !is_inParkingSlot) Park(other);
  if (other.CompareTag("Checkpoint")) {
    // The position comes from the checkpoint's first child, but the rotation is the truck's own at
    // the moment of touching. A checkpoint without children leaves the previous position in place
    // while the rotation still changes.
    if (rr::SceneObject* mark = other.transform.Child(0)) NewPositionSavingPoint_Pos = mark->transform.Position();
    NewPositionSavingPoint_Rot = GetTransform().Rotation();
    rr::World::Current().Destroy(&other);
    PlaySfx("checkpoint");
  }
  if (other.CompareTag("Coin")) {
    // The counter is static, so it belongs to the class and not to one truck: three coins take it
    // from 0 to 15.
    CoinEarned += kCoinValue;
    rr::World::Current().Destroy(&other);
    PlaySfx("coin");
  }
}

// Reached from both the zone and the contact path, and each call counts separately. A hurdle
// without a mesh keeps its look but still counts as a hit.
void PlayerManager::HitHurdle(rr::SceneObject& hurdle) {
  // Its own copy of the material: the hurdles sharing the asset keep their colour.
  if (auto* mesh = hurdle.GetComponent<rr::MeshRenderer>()) mesh->EditMaterial()->SetColor("_Color", {1, 0, 0, 1});
  OnHit();
}

void PlayerManager::Park(rr::SceneObject& spot) {
  // Set before the copy is spawned: the copy is made from the same spot at the same place, so a
  // touch with it must already find the truck parked.
  is_inParkingSlot = true;
  if (rigidbody) rigidbody->kinematic = true;
  rr::Transform& truck = GetTransform();
  const rr::Vec3 at = spot.transform.Position();
  // Height stays the truck's own: from (2, 1.5, 3), a spot at (10, 0, 20) puts it at (10, 1.5,
  // 20).
  truck.SetPositionAndRotation({at.x, truck.Position().y, at.z}, spot.transform.LocalRotation());
  rr::World& world = rr::World::Current();
  rr::SceneObject* copy = world.Spawn(rr::Template::FromObject(&spot), at, spot.transform.Rotation());
  tempBusStop = copy;
  if (copy)
    if (auto* zone = copy->GetComponent<TriggerManager>()) zone->SetEnabled(false);
  for (TriggerManager* zone : world.FindObjectsOfType<TriggerManager>(true)) zone->Reset();
}

void PlayerManager::OpenCloseDoor(bool) {
  if (is_inParkingSlot) PlayPassengerPickDropCutscene();
}

void PlayerManager::PlayPassengerPickDropCutscene() {
  // The status changes when the scene starts, not when it ends. From pending, the first call plays
  // the pick-up and sets booked; the next plays the drop-off, hides the seated passengers and
  // returns to pending.
  if (rideStatus == RideStatus::booked) {
    currentCutscene = passengerDroppingCutscene;
    rideStatus = RideStatus::pending;
    if (sittingPassengers) sittingPassengers->SetActive(false);
  } else {
    currentCutscene = passengerPickUpCutscene;
    rideStatus = RideStatus::booked;
  }
  if (currentCutscene) currentCutscene->SetActive(true);
}

void PlayerManager::StopCutscene() {
  is_inParkingSlot = false;
  if (rigidbody) rigidbody->kinematic = false;
  if (currentCutscene) currentCutscene->SetActive(false);
  // The status was already switched when the scene began, so booked here means that a pick-up has
  // just ended.
  if (rideStatus == RideStatus::booked && sittingPassengers) sittingPassengers->SetActive(true);
}

void PlayerManager::StopVehicle() {
  // Calls during a running stop are dropped, so they neither lengthen it nor schedule a second
  // removal.
  if (is_vehicleStopped) return;
  SetDragForce();
  // The method is given as text, so renaming RemoveDragForce means changing this string as well.
  Schedule("RemoveDragForce", kStopSeconds);
  is_vehicleStopped = true;
}

void PlayerManager::SetDragForce() {
  if (rigidbody) rigidbody->angularDamping = kStopDrag;
}

void PlayerManager::RemoveDragForce() {
  // Writes the fixed 0.01 and does not restore an earlier value, so a damping of 2 set by Player
  // on the same body is not brought back.
  if (rigidbody) rigidbody->angularDamping = kDriveDrag;
  is_vehicleStopped = false;
}

void PlayerManager::OnHit() {
  // The count stops at maxHit: with maxHit 3, a fourth hit leaves it at 3, and with the default of
  // 0 no hit is counted.
  if (hitCount < maxHit) ++hitCount;
}

void PlayerManager::CarPositionReset() {}
void PlayerManager::LevelComlete() {}
void PlayerManager::DoorOpen() {}
void PlayerManager::DoorClose() {}
void PlayerManager::SetRandomPassengerLevelWithDealy() {}

// The static counters CheckIfFail, CheckIfComplete and CoinEarned are not listed, so they are not
// reflected as fields of the component.
void PlayerManager::Reflect(rr::TypeBuilder<PlayerManager>& t) {
  t.Field("rideStatus", &PlayerManager::rideStatus)
      .Field("gameManager", &PlayerManager::gameManager)
      .Field("rightDoors", &PlayerManager::rightDoors)
      .Field("leftDoors", &PlayerManager::leftDoors)
      .Field("onDoorOpenEvent", &PlayerManager::onDoorOpenEvent)
      .Field("onDoorCloseEvent", &PlayerManager::onDoorCloseEvent)
      .Field("getInDoorRef", &PlayerManager::getInDoorRef)
      .Field("passengerPickUpCutscene", &PlayerManager::passengerPickUpCutscene)
      .Field("passengerDroppingCutscene", &PlayerManager::passengerDroppingCutscene)
      .Field("sittingPassengers", &PlayerManager::sittingPassengers)
      .Field("currentCutscene", &PlayerManager::currentCutscene)
      .Field("rigidbody", &PlayerManager::rigidbody)
      .Field("hitCount", &PlayerManager::hitCount)
      .Field("maxHit", &PlayerManager::maxHit)
      .Field("is_inParkingSlot", &PlayerManager::is_inParkingSlot)
      .Field("is_vehicleStopped", &PlayerManager::is_vehicleStopped)
      .Field("tempBusStop", &PlayerManager::tempBusStop)
      .Field("NewPositionSavingPoint_Pos", &PlayerManager::NewPositionSavingPoint_Pos)
      .Field("NewPositionSavingPoint_Rot", &PlayerManager::NewPositionSavingPoint_Rot)
      .Field("is_finish", &PlayerManager::is_finish)
      .Field("is_fail", &PlayerManager::is_fail)
      .Op("OpenCloseDoor", &PlayerManager::OpenCloseDoor)
      .Op("PlayPassengerPickDropCutscene", &PlayerManager::PlayPassengerPickDropCutscene)
      .Op("StopVehicle", &PlayerManager::StopVehicle)
      .Op("SetDragForce", &PlayerManager::SetDragForce)
      .Op("RemoveDragForce", &PlayerManager::RemoveDragForce)
      .Op("CarPositionReset", &PlayerManager::CarPositionReset)
      .Op("StopCutscene", &PlayerManager::StopCutscene)
      .Op("OnHit", &PlayerManager::OnHit)
      .Op("LevelComlete", &PlayerManager::LevelComlete)
      .Op("DoorOpen", &PlayerManager::DoorOpen)
      .Op("DoorClose", &PlayerManager::DoorClose)
      .Op("SetRandomPassengerLevelWithDealy", &PlayerManager::SetRandomPassengerLevelWithDealy);
}
