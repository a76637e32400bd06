// How a WaypointManager smooths its path: as the waypoints are, or with every leg bent into an arc.
#pragma once

#include "platform/engine/core/TypeRegistry.hpp"

#include <cstdint>

enum class WaypointType : int32_t { Linear = 0, CircularSmooth = 1 };

inline void ReflectEnum(rr::EnumBuilder<WaypointType>& e) {
  e.Value("Linear", WaypointType::Linear).Value("CircularSmooth", WaypointType::CircularSmooth);
}
