// A handle to a running tween (see TweenSystem.hpp for how tweens run). Copies refer to the
// same tween; a handle to a tween that has ended does nothing. Options are set by chaining:
//
//   Tweens::ScaleTo(*label, {1.5f, 1.5f, 1.3f}, 0.7f).WithEasing(Easing::BackOut).WhenDone([] {...});
#pragma once

#include "platform/engine/core/Math.hpp"
#include "platform/engine/motion/Easing.hpp"
#include "platform/engine/motion/TweenSystem.hpp"

#include <cstdint>
#include <functional>

namespace rr {

class Object;

class Tween {
 public:
  Tween() = default;
  explicit Tween(uint64_t id) : id_(id) {}
  uint64_t Id() const { return id_; }

  // Not yet done and not stopped.
  bool IsActive() const;
  // Active and not paused.
  bool IsRunning() const;

  Tween& WithEasing(Easing e);
  // Waits this long before it starts moving.
  Tween& After(float seconds);
  // Plays `times` times in all (< 0: forever).
  Tween& Repeat(int times, RepeatMode mode = RepeatMode::Restart);
  // Runs on real time: not slowed or stopped by the time scale.
  Tween& OnRealTime(bool on = true);
  // The end value is an offset from the start value (for rotations: Euler angles to turn by).
  Tween& AsOffset(bool on = true);
  // The start value, instead of the target's value when the tween starts.
  Tween& From(Vec3 v);
  Tween& From(Color c);
  Tween& From(float v);
  // Runs once when the tween is done (not when it is stopped without jumping to its end).
  Tween& WhenDone(std::function<void()> fn);
  // Runs after every change of the value.
  Tween& EachStep(std::function<void()> fn);
  // The tween ends, without its callbacks, once `owner` is destroyed.
  Tween& BoundTo(const Object& owner);

  void Pause();
  void Resume();
  // Ends it; with `jumpToEnd` it shows its end value and runs WhenDone first.
  void Stop(bool jumpToEnd = false);

  // Seconds of one cycle (without delay), and since it started counting (with delay).
  float Duration() const;
  float Elapsed() const;

 protected:
  TweenState* State() const;
  uint64_t id_ = 0;
};

}  // namespace rr
