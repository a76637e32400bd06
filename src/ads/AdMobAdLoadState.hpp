// Load state of one AdMob banner or MREC slot.
#pragma once

#include "platform/engine/core/TypeRegistry.hpp"

#include <cstdint>

enum class AdMobAdLoadState : int32_t { NotLoaded = 0, Loading = 1, Loaded = 2, NoFill = 3 };

void ReflectEnum(rr::EnumBuilder<AdMobAdLoadState>& e);
