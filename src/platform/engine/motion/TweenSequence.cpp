/*
 * Fills the child list of a sequence. Tweens are moved in through TweenSystem::Adopt, while pauses
 * and callbacks are appended directly. Only the order and requested times are recorded here; start
 * times are worked out when the sequence begins.
 */
#include "platform/engine/motion/TweenSequence.hpp"

#include "platform/engine/core/World.hpp"

#include <cmath>

namespace rr {

namespace {
// Rounds instead of cutting off: 0.7f is slightly below 0.7 and would otherwise give 699999, not
// 700000. Negative and NaN input give 0.
int64_t Micros(float s) { return s > 0 ? static_cast<int64_t>(std::llround(double(s) * 1e6)) : 0; }
}  // namespace

TweenSequence& TweenSequence::Place(Tween t, TweenState::Place place, float seconds) {
  TweenState* seq = State();
  World* w = World::CurrentOrNull();
  TweenSystem* sys = w ? w->GetSystem<TweenSystem>() : nullptr;
  TweenState* child = sys ? sys->Find(t.Id()) : nullptr;
  // A tween that has already ended is skipped, and the chain goes on.
  if (seq && child && !child->dead && !child->finished) sys->Adopt(*seq, *child, place, Micros(seconds));
  return *this;
}

TweenSequence& TweenSequence::Then(Tween t) { return Place(t, TweenState::Place::Then, 0); }
TweenSequence& TweenSequence::With(Tween t) { return Place(t, TweenState::Place::With, 0); }
TweenSequence& TweenSequence::At(float seconds, Tween t) { return Place(t, TweenState::Place::At, seconds); }

TweenSequence& TweenSequence::ThenWait(float seconds) {
  // Start times are fixed by the layout, so a child appended later would get none.
  if (TweenState* seq = State(); seq && !seq->laidOut) {
    TweenState::Child c;
    c.place = TweenState::Place::Wait;
    c.requestedUs = Micros(seconds);
    seq->children.push_back(std::move(c));
  }
  return *this;
}

TweenSequence& TweenSequence::ThenCall(std::function<void()> fn) {
  if (TweenState* seq = State(); seq && !seq->laidOut) {
    TweenState::Child c;
    c.place = TweenState::Place::Call;
    c.call = std::move(fn);
    seq->children.push_back(std::move(c));
  }
  return *this;
}

}  // namespace rr
