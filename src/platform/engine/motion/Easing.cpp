/*
 * Turns linear progress into eased progress by closed formulas, and gives the curves the names
 * that reflected data uses. Ease answers progress at or beyond either end before it picks a
 * formula, so rounding in a formula cannot shift the end values.
 */
#include "platform/engine/motion/Easing.hpp"

#include <cmath>

namespace rr {

void ReflectEnum(EnumBuilder<Easing>& e) {
  e.Value("Linear", Easing::Linear)
      .Value("QuadIn", Easing::QuadIn)
      .Value("QuadOut", Easing::QuadOut)
      .Value("QuadInOut", Easing::QuadInOut)
      .Value("CubicIn", Easing::CubicIn)
      .Value("CubicOut", Easing::CubicOut)
      .Value("CubicInOut", Easing::CubicInOut)
      .Value("SineIn", Easing::SineIn)
      .Value("SineOut", Easing::SineOut)
      .Value("SineInOut", Easing::SineInOut)
      .Value("BackIn", Easing::BackIn)
      .Value("BackOut", Easing::BackOut)
      .Value("BackInOut", Easing::BackInOut)
      .Value("BounceOut", Easing::BounceOut)
      .Value("ElasticOut", Easing::ElasticOut);
}

namespace {
// Four parabolas of equal steepness; since n equals d * d, neighbouring arcs meet at height 1, and
// the later ones dip to 0.75, 0.9375 and 0.984375. For t = 0.5 the second arc applies: t becomes
// about -0.04545 and the result is 0.015625 + 0.75 = 0.765625.
float Bounce(float t) {
  const float n = 7.5625f, d = 2.75f;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}
}  // namespace

float Ease(Easing e, float t) {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  const float back = 1.70158f;
  switch (e) {
    case Easing::Linear: return t;
    case Easing::QuadIn: return t * t;
    case Easing::QuadOut: return t * (2 - t);
    case Easing::QuadInOut: return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    case Easing::CubicIn: return t * t * t;
    case Easing::CubicOut: return 1 - (1 - t) * (1 - t) * (1 - t);
    case Easing::CubicInOut: return t < 0.5f ? 4 * t * t * t : 1 - 4 * (1 - t) * (1 - t) * (1 - t);
    case Easing::SineIn: return 1 - std::cos(t * kPi / 2);
    case Easing::SineOut: return std::sin(t * kPi / 2);
    case Easing::SineInOut: return 0.5f * (1 - std::cos(kPi * t));
    case Easing::BackIn: return t * t * ((back + 1) * t - back);
    case Easing::BackOut: {
      float u = t - 1;
      return 1 + u * u * ((back + 1) * u + back);
    }
    case Easing::BackInOut: {
      // Each half is a Back curve at double pace and half height; both give 0.5 at t = 0.5, so
      // they join without a jump.
      const float b = back * 1.525f;
      if (t < 0.5f) return 2 * t * t * ((b + 1) * 2 * t - b);
      float u = 2 * t - 2;
      return 0.5f * (u * u * ((b + 1) * u + b) + 2);
    }
    case Easing::BounceOut: return Bounce(t);
    // At t = 1 this formula would give about 1.0005, which is why the early return for t >= 1
    // matters here.
    case Easing::ElasticOut: return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * (2 * kPi / 3)) + 1;
  }
  return t;
}

}  // namespace rr
