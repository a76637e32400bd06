// Spins a coin about its own vertical axis: `speed` half turns (180°) a second, on scaled time.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/TypeRegistry.hpp"

class CoinsRotation : public rr::Component {
 public:
  float speed = 0;

  void Update() override;

  static void Reflect(rr::TypeBuilder<CoinsRotation>& t);
};
