// A handle to a sequence: tweens and callbacks on one time line (see TweenSystem.hpp).
//
//   Tweens::Sequence()
//       .Then(Tweens::ScaleTo(label, {1.5f, 1.5f, 1.3f}, 0.7f))
//       .Then(Tweens::ScaleTo(label, {1, 1, 1}, 0.7f));
//
// A tween handed to a sequence leaves the top level: it runs only as part of the sequence.
// Children follow the sequence: pause, resume and stop the sequence as a whole.
#pragma once

#include "platform/engine/motion/Tween.hpp"

namespace rr {

class TweenSequence : public Tween {
 public:
  TweenSequence() = default;
  explicit TweenSequence(uint64_t id) : Tween(id) {}

  // After everything placed so far.
  TweenSequence& Then(Tween t);
  // Together with the last tween placed.
  TweenSequence& With(Tween t);
  // At a time on the sequence's time line.
  TweenSequence& At(float seconds, Tween t);
  TweenSequence& ThenWait(float seconds);
  TweenSequence& ThenCall(std::function<void()> fn);

 private:
  TweenSequence& Place(Tween t, TweenState::Place place, float seconds);
};

}  // namespace rr
