// Moves its object at a constant world velocity (metres per second of game time).
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/Math.hpp"
#include "platform/engine/core/TypeRegistry.hpp"

class Movement : public rr::Component {
 public:
  rr::Vec3 movementVector;

  void Update() override;

  static void Reflect(rr::TypeBuilder<Movement>& t);
};
