// A marker for health pickups in the scene data; it reacts to nothing. The healing itself is
// done by the zone of the prop that a "heart" rolls into (TriggerManager).
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/TypeRegistry.hpp"

class HealthUp : public rr::Component {
 public:
  static void Reflect(rr::TypeBuilder<HealthUp>& t);
};
