// Whether the player's truck carries a passenger.
#pragma once

#include "platform/engine/core/TypeRegistry.hpp"

#include <cstdint>

enum class RideStatus : int32_t { pending = 0, booked = 1 };
void ReflectEnum(rr::EnumBuilder<RideStatus>& e);
