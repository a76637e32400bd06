// When a WaypointFollower starts moving: never by itself, when it starts, or whenever enabled.
#pragma once

#include "platform/engine/core/TypeRegistry.hpp"

#include <cstdint>

enum class MovementStartType : int32_t { None = 0, OnStart = 1, OnActivate = 2 };

inline void ReflectEnum(rr::EnumBuilder<MovementStartType>& e) {
  e.Value("None", MovementStartType::None)
      .Value("OnStart", MovementStartType::OnStart)
      .Value("OnActivate", MovementStartType::OnActivate);
}
