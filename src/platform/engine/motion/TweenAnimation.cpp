/*
 * Turns the settings authored on a component into one running tween. Play picks the target, reads
 * its rest value the first time, builds the tween that fits `kind` and then gives it the options
 * shared by all kinds. The handle is kept in `running_`, and Stop, Finish and OnDisable act only
 * through it. Ending by Stop or by disabling leaves the target at the value it has reached.
 */
#include "platform/engine/motion/TweenAnimation.hpp"

#include "platform/engine/core/Log.hpp"
#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/motion/Tweens.hpp"
#include "platform/engine/ui/Graphic.hpp"
#include "platform/engine/ui/UiRect.hpp"

namespace rr {

void ReflectEnum(EnumBuilder<TweenAnimationKind>& e) {
  e.Value("Scale", TweenAnimationKind::Scale)
      .Value("Rotation", TweenAnimationKind::Rotation)
      .Value("Position", TweenAnimationKind::Position)
      .Value("Slide", TweenAnimationKind::Slide)
      .Value("Fade", TweenAnimationKind::Fade)
      .Value("Tint", TweenAnimationKind::Tint);
}

// Falls back to the component's own object whenever the reference yields none, so Play can use the
// result without a null check.
SceneObject* TweenAnimation::Target() const {
  if (SceneObject* t = target.Get()) return t;
  return &Owner();
}

// Enabling again starts over from the start value; it does not resume what OnDisable stopped.
void TweenAnimation::OnEnable() {
  if (playOnEnable) Play();
}

void TweenAnimation::OnDisable() { Stop(); }

void TweenAnimation::Play() {
  // Two tweens must not write the same value, so the earlier one ends first, without running
  // onDone. This comes before the checks below, so a Play that gives up has still stopped the
  // earlier run.
  running_.Stop();
  SceneObject* o = Target();
  Graphic* g = o->GetComponent<Graphic>();
  UiRect* r = o->GetComponent<UiRect>();
  if ((kind == TweenAnimationKind::Fade || kind == TweenAnimationKind::Tint) && !g) {
    const char* what = kind == TweenAnimationKind::Fade ? "fade" : "tint";
    Log::Warn("{}: a {} animation needs a graphic on {}", Owner().Path(), what, o->Path());
    return;
  }
  if (kind == TweenAnimationKind::Slide && !r) {
    Log::Warn("{}: a slide animation needs a UiRect on {}", Owner().Path(), o->Path());
    return;
  }
  // Read once, before this animation first writes to the target. Reading on every Play would pick
  // up half-way values: a scale going from 1 to 1.5 and stopped at 1.2 would next start from 1.2
  // instead of 1.
  if (!haveRest_) {
    haveRest_ = true;
    switch (kind) {
      case TweenAnimationKind::Scale: restVec_ = o->transform.LocalScale(); break;
      case TweenAnimationKind::Rotation: restVec_ = o->transform.LocalEuler(); break;
      case TweenAnimationKind::Position: restVec_ = o->transform.LocalPosition(); break;
      case TweenAnimationKind::Slide: restVec_ = {r->anchoredPosition.x, r->anchoredPosition.y, 0}; break;
      case TweenAnimationKind::Fade:
      case TweenAnimationKind::Tint: restColor_ = g->color; break;
    }
  }
  // The start is handed over explicitly, so the tween does not read the target's current value
  // when its delay is over. Until then the target keeps what it shows.
  Vec3 start = useFrom ? from : restVec_;
  Color startColor = useFrom ? fromColor : restColor_;
  switch (kind) {
    case TweenAnimationKind::Scale: running_ = Tweens::ScaleTo(*o, to, duration).From(start); break;
    case TweenAnimationKind::Rotation: running_ = Tweens::RotateLocalTo(*o, to, duration).From(start); break;
    case TweenAnimationKind::Position: running_ = Tweens::MoveLocalTo(*o, to, duration).From(start); break;
    case TweenAnimationKind::Slide: running_ = Tweens::SlideTo(*r, {to.x, to.y}, duration).From(start); break;
    case TweenAnimationKind::Fade:
      running_ = Tweens::FadeTo(*g, to.x, duration).From(useFrom ? from.x : restColor_.a);
      break;
    case TweenAnimationKind::Tint: running_ = Tweens::TintTo(*g, toColor, duration).From(startColor); break;
  }
  // The tween first moves on a later frame, so these options are all in place before it is
  // evaluated. With `asOffset`, a start of 1 and a `to` of 0.5 end at 1.5. The callback below
  // captures `this`, which is why the tween is bound to this component.
  running_.WithEasing(easing)
      .After(delay)
      .Repeat(repeats, repeatMode)
      .OnRealTime(realTime)
      .AsOffset(asOffset)
      .BoundTo(*this);
  running_.WhenDone([this] { onDone.Invoke(); });
}

void TweenAnimation::Stop() { running_.Stop(false); }
void TweenAnimation::Finish() { running_.Stop(true); }

// The rest value and its flag are left out: they are state of the running object, not authored
// settings.
void TweenAnimation::Reflect(TypeBuilder<TweenAnimation>& t) {
  t.Field("kind", &TweenAnimation::kind)
      .Field("target", &TweenAnimation::target)
      .Field("to", &TweenAnimation::to)
      .Field("useFrom", &TweenAnimation::useFrom)
      .Field("from", &TweenAnimation::from)
      .Field("toColor", &TweenAnimation::toColor)
      .Field("fromColor", &TweenAnimation::fromColor)
      .Field("duration", &TweenAnimation::duration)
      .Field("delay", &TweenAnimation::delay)
      .Field("easing", &TweenAnimation::easing)
      .Field("repeats", &TweenAnimation::repeats)
      .Field("repeatMode", &TweenAnimation::repeatMode)
      .Field("asOffset", &TweenAnimation::asOffset)
      .Field("realTime", &TweenAnimation::realTime)
      .Field("playOnEnable", &TweenAnimation::playOnEnable)
      .Field("onDone", &TweenAnimation::onDone)
      .Op("Play", &TweenAnimation::Play)
      .Op("Stop", &TweenAnimation::Stop)
      .Op("Finish", &TweenAnimation::Finish);
}

}  // namespace rr
