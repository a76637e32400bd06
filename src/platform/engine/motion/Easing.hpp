// Easing curves for tweens: each maps progress 0..1 to 0..1 (Back and Elastic overshoot on
// the way) and gives exactly 0 at 0 and 1 at 1.
#pragma once

#include "platform/engine/core/TypeRegistry.hpp"

namespace rr {

enum class Easing {
  Linear,
  QuadIn,
  QuadOut,
  QuadInOut,
  CubicIn,
  CubicOut,
  CubicInOut,
  SineIn,
  SineOut,
  SineInOut,
  BackIn,
  BackOut,
  BackInOut,
  BounceOut,
  ElasticOut,
};
void ReflectEnum(EnumBuilder<Easing>& e);

float Ease(Easing e, float t);

}  // namespace rr
