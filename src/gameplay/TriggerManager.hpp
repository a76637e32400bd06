// A zone, prop or pickup that watches what touches it and raises its editor-wired events: the
// level's wiring (task counts, coin payments, damage to a prop) hangs off onEnterEvent,
// onStayEvent and onExitEvent.
//
// An object matches when its tag is one of `tags` or it is one of `tagObjects`. The object
// tested is the other collider's own object; when that does not match and the collider moves
// with a rigid body on another object (a truck's chassis parts, its trigger zone), the body's
// object is tested too, so a truck tagged "Player" at its root matches whichever of its parts
// arrives first.
//
// Entries (zone overlaps) and collisions share one enter latch: the first matching one is
// reacted to and latches the zone until the object leaves (zone exit, contact end), Reset() is
// called, or, after a collision, 0.7 s of scaled time pass. With speedBaseCollisions an entry or
// collision fires onEnterEvent only when the speed (the entering body's speed, or the
// collision's relative speed) is strictly above speedThreshold; a slower one still latches. A
// stay raises onStayEvent once until the stay latch is cleared by an exit or Reset(). Unless
// the zone is reusable (can_uselater), every event it raises schedules the removal of its
// whole object `delay` seconds later; the first removal due wins.
//
// A "heart" entering the zone of a prop (a DestructionEffect on this object) heals the prop and
// is switched off, whatever the tags say.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/SceneEvent.hpp"
#include "platform/engine/core/TypeRegistry.hpp"

#include <string>
#include <vector>

namespace rr {
class Collider;
struct Contact;
}  // namespace rr

class DestructionEffect;

class TriggerManager : public rr::Component {
 public:
  std::vector<std::string> tags;
  std::vector<rr::Ref<rr::SceneObject>> tagObjects;
  float delay = 5;
  bool can_uselater = false;
  bool speedBaseCollisions = false;
  float speedThreshold = 5;
  float collisionSpeed = 0;
  float collisionSpeedMultiplier = 1;
  rr::SceneEvent onEnterEvent;
  rr::SceneEvent onStayEvent;
  rr::SceneEvent onExitEvent;
  rr::SceneEvent beforeDestroyEvent;             // never raised
  rr::Ref<DestructionEffect> destructionEffect;  // the prop on this object, taken at start
  bool hasEnter = false;
  bool hasStay = false;

  void OnStart() override;
  void OnZoneEnter(rr::Collider& other) override;
  void OnZoneStay(rr::Collider& other) override;
  void OnZoneExit(rr::Collider& other) override;
  void OnContactEnter(const rr::Contact& contact) override;
  void OnContactStay(const rr::Contact& contact) override;
  void OnContactExit(const rr::Contact& contact) override;

  // Clears both latches.
  void Reset();

  // True when the object matches by tag or identity.
  bool Matches(const rr::SceneObject& object) const;

  static void Reflect(rr::TypeBuilder<TriggerManager>& t);

 private:
  bool MatchesCollider(const rr::Collider& other) const;
  void TakeHeart(rr::Collider& other);
  void Stay(const rr::Collider& other);
  void Exit(const rr::Collider& other);
  void RemoveLater();
};
