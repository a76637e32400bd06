/*
 * Creates tweens in the current world's TweenSystem and returns handles to them. Each target value
 * is packed into four floats, with unused ones at zero, and stored as the end value. Unless a
 * start is given here or by the caller, it is read from the target when the tween begins.
 */
#include "platform/engine/motion/Tweens.hpp"

#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/core/World.hpp"
#include "platform/engine/ui/Graphic.hpp"
#include "platform/engine/ui/Text.hpp"
#include "platform/engine/ui/UiRect.hpp"

namespace rr {

namespace {
using Kind = TweenState::Kind;

// Adds the system when the world has none, so even a query such as ActiveCount can create it.
TweenSystem& System() { return TweenSystem::Of(World::Current()); }

// `to` must point to four readable floats. The handle carries the id, not the state's address,
// because the state is freed once the tween has ended.
Tween Make(Kind kind, const Object& target, const float* to, float seconds) {
  TweenState& t = System().Create(kind, target.GetHandle(), seconds);
  for (int i = 0; i < 4; ++i) t.to[i] = to[i];
  return Tween(t.id);
}
Tween Make3(Kind kind, const Object& target, Vec3 v, float seconds) {
  float to[4] = {v.x, v.y, v.z, 0};
  return Make(kind, target, to, seconds);
}
}  // namespace

Tween Tweens::ScaleTo(SceneObject& o, Vec3 s, float seconds) { return Make3(Kind::Scale, o, s, seconds); }
Tween Tweens::MoveTo(SceneObject& o, Vec3 p, float seconds) { return Make3(Kind::Move, o, p, seconds); }
Tween Tweens::MoveLocalTo(SceneObject& o, Vec3 p, float seconds) { return Make3(Kind::MoveLocal, o, p, seconds); }
Tween Tweens::RotateTo(SceneObject& o, Vec3 e, float seconds) { return Make3(Kind::Rotate, o, e, seconds); }
Tween Tweens::RotateLocalTo(SceneObject& o, Vec3 e, float seconds) { return Make3(Kind::RotateLocal, o, e, seconds); }

Tween Tweens::SlideTo(UiRect& r, Vec2 p, float seconds) {
  float to[4] = {p.x, p.y, 0, 0};
  return Make(Kind::Slide, r, to, seconds);
}

Tween Tweens::FadeTo(Graphic& g, float alpha, float seconds) {
  float to[4] = {alpha, 0, 0, 0};
  return Make(Kind::Fade, g, to, seconds);
}

Tween Tweens::TintTo(Graphic& g, Color c, float seconds) {
  float to[4] = {c.r, c.g, c.b, c.a};
  return Make(Kind::Tint, g, to, seconds);
}

// The start has to be given: Begin does not parse a number out of the label's text.
Tween Tweens::CountTo(Text& label, int from, int to, float seconds) {
  float v[4] = {float(to), 0, 0, 0};
  Tween t = Make(Kind::Counter, label, v, seconds);
  t.From(float(from));
  return t;
}

Tween Tweens::Float(float from, float to, float seconds, std::function<void(float)> apply) {
  TweenState& t = System().Create(Kind::Float, Handle{}, seconds);
  t.from[0] = from;
  t.to[0] = to;
  // There is no target to read a start value from, so it is marked as given. The value reaches the
  // caller only through `apply`.
  t.fromGiven = true;
  t.apply = std::move(apply);
  return Tween(t.id);
}

TweenSequence Tweens::Sequence() {
  // The length of 0 is not used, since a sequence takes its length from its children. One left
  // empty is done the first time it is evaluated.
  TweenState& t = System().Create(Kind::Sequence, Handle{}, 0);
  t.easing = Easing::Linear;
  return TweenSequence(t.id);
}

int Tweens::StopAll(bool jumpToEnd) { return System().StopAll(jumpToEnd); }
int Tweens::StopOf(const SceneObject& o, bool jumpToEnd) { return System().StopOf(o, jumpToEnd); }
void Tweens::Clear() { System().Clear(); }
int Tweens::ActiveCount() { return System().ActiveCount(); }

}  // namespace rr
