// Making tweens on the current world (see TweenSystem.hpp). Each returns a handle for
// options; durations are seconds. Motion eases out (QuadOut) unless told; counters count at
// an even pace (Linear).
#pragma once

#include "platform/engine/core/Math.hpp"
#include "platform/engine/motion/Tween.hpp"
#include "platform/engine/motion/TweenSequence.hpp"

#include <functional>

namespace rr {

class SceneObject;
class UiRect;
class Graphic;
class Text;

class Tweens {
 public:
  static Tween ScaleTo(SceneObject& o, Vec3 scale, float seconds);    // local scale
  static Tween MoveTo(SceneObject& o, Vec3 position, float seconds);  // world position
  static Tween MoveLocalTo(SceneObject& o, Vec3 position, float seconds);
  static Tween RotateTo(SceneObject& o, Vec3 eulerDegrees, float seconds);  // world rotation
  static Tween RotateLocalTo(SceneObject& o, Vec3 eulerDegrees, float seconds);
  static Tween SlideTo(UiRect& r, Vec2 anchoredPosition, float seconds);
  static Tween FadeTo(Graphic& g, float alpha, float seconds);
  static Tween TintTo(Graphic& g, Color color, float seconds);
  // Writes whole numbers with thousands separators into the label: 0 ... "1,500".
  static Tween CountTo(Text& label, int from, int to, float seconds);
  // Any value: `apply` gets the eased value each frame.
  static Tween Float(float from, float to, float seconds, std::function<void(float)> apply);
  static TweenSequence Sequence();

  // Return how many tweens were stopped.
  static int StopAll(bool jumpToEnd = false);
  static int StopOf(const SceneObject& o, bool jumpToEnd = false);
  // Stops every tween without callbacks and lets go of them.
  static void Clear();
  static int ActiveCount();
};

}  // namespace rr
