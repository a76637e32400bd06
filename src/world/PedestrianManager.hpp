// A pedestrian's record: its state and its passenger parts. No behaviour of its own.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/physics/Collider.hpp"
#include "world/PedestrianState.hpp"

class PedestrianTrigger;

class PedestrianManager : public rr::Component {
 public:
  PedestrianState pedestrianState = PedestrianState::Walking;
  rr::Ref<rr::SceneObject> passengerHeadPanel;         // the marker over a waiting passenger
  rr::Ref<rr::Collider> passengerCapsuleCollider;      // the body
  rr::Ref<PedestrianTrigger> pedestrianTrigger;        // the contact relay
  rr::Ref<rr::Collider> pedestrianTriggerBoxCollider;  // the relay's zone

  static void Reflect(rr::TypeBuilder<PedestrianManager>& t);
};
