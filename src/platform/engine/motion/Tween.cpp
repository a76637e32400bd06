/*
 * A Tween holds an id, and every call looks up its state afresh through State in the current
 * world's tween system. Once the tween has ended or the world is gone, setters do nothing and
 * queries give false or 0, so a handle may outlive its tween. Setters return the handle itself so
 * that calls can be chained.
 */
#include "platform/engine/motion/Tween.hpp"

#include "platform/engine/core/World.hpp"

#include <cmath>

namespace rr {

TweenState* Tween::State() const {
  if (id_ == 0) return nullptr;
  World* w = World::CurrentOrNull();
  TweenSystem* s = w ? w->GetSystem<TweenSystem>() : nullptr;
  TweenState* t = s ? s->Find(id_) : nullptr;
  // The system may still hold a state that is finished or marked dead; to the handle it has
  // already ended.
  return (t && !t->dead && !t->finished) ? t : nullptr;
}

bool Tween::IsActive() const { return State() != nullptr; }

bool Tween::IsRunning() const {
  TweenState* t = State();
  if (!t || t->paused) return false;
  // A tween inside others stands still when a parent at any level is paused or dead, though
  // IsActive may still be true for it.
  for (TweenState* p = t->parent; p; p = p->parent)
    if (p->paused || p->dead) return false;
  return true;
}

Tween& Tween::WithEasing(Easing e) {
  if (TweenState* t = State()) t->easing = e;
  return *this;
}

Tween& Tween::After(float seconds) {
  // 0.25 s becomes 250000 microseconds; negative values and NaN fail the comparison and give no
  // delay.
  if (TweenState* t = State()) t->delayUs = seconds > 0 ? static_cast<int64_t>(std::llround(double(seconds) * 1e6)) : 0;
  return *this;
}

Tween& Tween::Repeat(int times, RepeatMode mode) {
  if (TweenState* t = State()) {
    // Zero is taken as one; negative counts are stored as given.
    t->repeats = times == 0 ? 1 : times;
    t->repeatMode = mode;
  }
  return *this;
}

Tween& Tween::OnRealTime(bool on) {
  if (TweenState* t = State()) t->realTime = on;
  return *this;
}

Tween& Tween::AsOffset(bool on) {
  // The offset flag and the From values are accepted only until the tween starts; later calls are
  // ignored, unlike easing, delay or repeats.
  if (TweenState* t = State(); t && !t->started) t->offset = on;
  return *this;
}

Tween& Tween::From(Vec3 v) {
  if (TweenState* t = State(); t && !t->started) {
    t->from[0] = v.x, t->from[1] = v.y, t->from[2] = v.z, t->from[3] = 0;
    t->fromGiven = true;
  }
  return *this;
}

Tween& Tween::From(Color c) {
  if (TweenState* t = State(); t && !t->started) {
    t->from[0] = c.r, t->from[1] = c.g, t->from[2] = c.b, t->from[3] = c.a;
    t->fromGiven = true;
  }
  return *this;
}

Tween& Tween::From(float v) {
  if (TweenState* t = State(); t && !t->started) {
    // A single number fills only the first slot; the other three keep what they held.
    t->from[0] = v;
    t->fromGiven = true;
  }
  return *this;
}

Tween& Tween::WhenDone(std::function<void()> fn) {
  if (TweenState* t = State()) t->done = std::move(fn);
  return *this;
}

Tween& Tween::EachStep(std::function<void()> fn) {
  if (TweenState* t = State()) t->step = std::move(fn);
  return *this;
}

Tween& Tween::BoundTo(const Object& owner) {
  if (TweenState* t = State()) {
    t->owner = owner.GetHandle();
    t->hasOwner = true;
  }
  return *this;
}

void Tween::Pause() {
  if (TweenState* t = State()) t->paused = true;
}

void Tween::Resume() {
  if (TweenState* t = State()) t->paused = false;
}

void Tween::Stop(bool jumpToEnd) {
  // World::Current is reached only after State has found a world.
  if (TweenState* t = State()) TweenSystem::Of(World::Current()).Stop(*t, jumpToEnd);
}

// An ended tween also reports 0, so use IsActive to tell it from one of zero length.
float Tween::Duration() const {
  TweenState* t = State();
  return t ? float(double(t->durationUs) * 1e-6) : 0.0f;
}

float Tween::Elapsed() const {
  TweenState* t = State();
  return t ? float(double(t->elapsedUs) * 1e-6) : 0.0f;
}

}  // namespace rr
