// Marks an opponent truck and holds its look-at component (the health bar that faces the
// camera). No behaviour of its own.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "vehicle/LookAt.hpp"

class OpponentManager : public rr::Component {
 public:
  rr::Ref<LookAt> lookAt;

  static void Reflect(rr::TypeBuilder<OpponentManager>& t);
};
