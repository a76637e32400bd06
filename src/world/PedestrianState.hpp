// What a pedestrian is doing.
#pragma once

#include "platform/engine/core/TypeRegistry.hpp"

#include <cstdint>

// Lists the pedestrian states with fixed numbers, so reordering the list changes no value;
// ReflectEnum needs a line for each new state.
enum class PedestrianState : int32_t { Walking = 0, Standing = 1, ReadyForRide = 2 };

inline void ReflectEnum(rr::EnumBuilder<PedestrianState>& e) {
  e.Value("Walking", PedestrianState::Walking)
      .Value("Standing", PedestrianState::Standing)
      .Value("ReadyForRide", PedestrianState::ReadyForRide);
}
