// When a cutscene manager plays its cutscene by itself: each time it is enabled, when it first
// starts, or only when called.
#pragma once

#include "platform/engine/core/TypeRegistry.hpp"

#include <cstdint>

enum class CutscenePlayTime : int32_t { None = 0, OnActivate = 1, OnStart = 2 };

void ReflectEnum(rr::EnumBuilder<CutscenePlayTime>& e);
