// A zone marker: an object tagged "Player" entering it schedules SomeDelay five seconds later,
// which does nothing.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/TypeRegistry.hpp"

namespace rr {
class Collider;
}

class TriggerDM : public rr::Component {
 public:
  void OnZoneEnter(rr::Collider& other) override;

  void SomeDelay();

  static void Reflect(rr::TypeBuilder<TriggerDM>& t);
};
