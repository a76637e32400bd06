// A tween authored in data on a scene object: what it animates, to what, how long and how.
// Play starts it from the beginning (a running one is stopped first): from `from` when
// `useFrom` is set, otherwise from the value the target had when this animation first played,
// so every play looks the same. `to` is the end scale, local position, anchored position (x,
// y) or local Euler angles; for Fade its x is the alpha, for Tint the end colour is `toColor`.
// Disabling the component stops the animation; `onDone` runs when it ends by itself.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/SceneEvent.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/motion/Easing.hpp"
#include "platform/engine/motion/Tween.hpp"

namespace rr {

enum class TweenAnimationKind { Scale, Rotation, Position, Slide, Fade, Tint };
void ReflectEnum(EnumBuilder<TweenAnimationKind>& e);

class TweenAnimation : public Component {
 public:
  TweenAnimationKind kind = TweenAnimationKind::Scale;
  Ref<SceneObject> target;  // its own object when not set
  Vec3 to{1, 1, 1};
  bool useFrom = false;
  Vec3 from{1, 1, 1};
  Color toColor = Color::White();
  Color fromColor = Color::White();
  float duration = 1;
  float delay = 0;
  Easing easing = Easing::QuadOut;
  int repeats = 1;  // < 0: forever
  RepeatMode repeatMode = RepeatMode::Restart;
  bool asOffset = false;
  bool realTime = false;
  bool playOnEnable = false;
  SceneEvent onDone;

  void OnEnable() override;
  void OnDisable() override;

  void Play();
  void Stop();
  // Jumps to the end (running onDone).
  void Finish();
  bool IsPlaying() const { return running_.IsActive(); }

  static void Reflect(TypeBuilder<TweenAnimation>& t);

 private:
  SceneObject* Target() const;
  Tween running_;
  bool haveRest_ = false;
  Vec3 restVec_{};
  Color restColor_{};
};

}  // namespace rr
