// Relays contacts of objects tagged `tag` (the truck, "Player", by default) with this object's
// zone or collider to three scene events: enter and stay fire once per visit, exit re-arms
// them. A one-shot relay (can_uselater false) removes its object `delay` seconds after its
// first event.
//
// What counts: the other collider's object or the object of the body it belongs to, so a truck
// whose colliders sit on untagged children counts. A zone and a collision of the same object at
// once are one visit; the visit ends when both have ended, or when the object is destroyed or
// switched off while inside.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/SceneEvent.hpp"
#include "platform/engine/core/TypeRegistry.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace rr {
class Collider;
struct Contact;
}  // namespace rr

class PedestrianTrigger : public rr::Component {
 public:
  int32_t delay = 0;
  bool can_uselater = false;
  std::string tag = "Player";
  rr::SceneEvent onEnterEvent;
  rr::SceneEvent onStayEvent;
  rr::SceneEvent onExitEvent;
  bool hasEnter = false;
  bool hasStay = false;

  void FixedUpdate() override;
  void OnZoneEnter(rr::Collider& other) override;
  void OnZoneStay(rr::Collider& other) override;
  void OnZoneExit(rr::Collider& other) override;
  void OnContactEnter(const rr::Contact& contact) override;
  void OnContactStay(const rr::Contact& contact) override;
  void OnContactExit(const rr::Contact& contact) override;

  static void Reflect(rr::TypeBuilder<PedestrianTrigger>& t);

 private:
  rr::SceneObject* Counted(const rr::Collider& other) const;
  void Enter(rr::SceneObject* who);
  void Stay(rr::SceneObject* who);
  void Exit(rr::SceneObject* who);
  void RemoveLater();

  struct Visitor {
    rr::Ref<rr::SceneObject> object;
    int contacts = 0;  // zone and collision, counted apart
  };
  std::vector<Visitor> inside_;
  bool removalScheduled_ = false;
};
