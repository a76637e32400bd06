// Runs the world's tweens once per frame, after LateUpdate.
//
// A tween moves one value of one target (an object's scale, position or rotation, a UI
// element's anchored position, a graphic's colour or alpha, a label's counter, or any float
// through a function) from its start value to its end value over its duration, shaped by an
// easing curve, after an optional delay, repeated as asked. Time is scaled game time unless
// the tween runs on real time. A tween created during a frame starts moving on the next
// frame, and it is done on the first frame at which its elapsed time is at least its delay
// plus its duration times its repeats (the engine's one rule for "a wait is over"); on that
// frame it shows its end value exactly. The start value is read when the tween starts moving
// (after its delay) unless it was given. A tween whose target or owner is destroyed ends
// without its callbacks.
//
// A sequence is a tween made of other tweens and callbacks placed on its own time line:
// each one "then" (after everything placed so far), "with" (together with the last one
// placed), or at a time. Its children are laid out when it starts moving, so their options
// may be set until then. A repeated sequence replays its children from the start values they
// read the first time (whatever the repeat mode).
#pragma once

#include "platform/engine/core/Math.hpp"
#include "platform/engine/core/Ref.hpp"
#include "platform/engine/core/World.hpp"
#include "platform/engine/motion/Easing.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace rr {

enum class RepeatMode { Restart, Yoyo, Incremental };
void ReflectEnum(EnumBuilder<RepeatMode>& e);

struct TweenState {
  enum class Kind { Scale, Move, MoveLocal, Rotate, RotateLocal, Slide, Fade, Tint, Counter, Float, Sequence };
  enum class Place { Then, With, At, Wait, Call };
  struct Child {
    Place place = Place::Then;
    int64_t requestedUs = 0;  // At: the time; Wait: the pause
    int64_t atUs = 0;         // resolved start on the sequence's time line
    std::unique_ptr<TweenState> tween;
    std::function<void()> call;
    bool done = false;
  };

  uint64_t id = 0;
  Kind kind = Kind::Float;
  Handle target{};
  Handle owner{};
  bool hasOwner = false;
  int64_t durationUs = 0;
  int64_t delayUs = 0;
  int64_t elapsedUs = 0;
  uint64_t bornFrame = 0;
  Easing easing = Easing::QuadOut;
  int repeats = 1;  // < 0: forever
  RepeatMode repeatMode = RepeatMode::Restart;
  bool realTime = false;
  bool offset = false;
  bool paused = false;
  bool fromGiven = false;
  bool started = false;
  bool finished = false;
  bool dead = false;
  bool evaluating = false;
  bool laidOut = false;
  float from[4]{}, to[4]{};
  Quat fromRot, toRot;
  std::function<void()> done, step;
  std::function<void(float)> apply;
  TweenState* parent = nullptr;
  std::vector<Child> children;
  int cycle = 0;
};

class TweenSystem : public WorldSystem {
 public:
  // The world's tween system, added when missing.
  static TweenSystem& Of(World& world);

  void AfterLateUpdate() override;

  TweenState& Create(TweenState::Kind kind, Handle target, float seconds);
  TweenState* Find(uint64_t id) const;
  // Ends a tween; with `jumpToEnd` it first shows its end value and runs its completion.
  void Stop(TweenState& t, bool jumpToEnd);
  // Moves a running tween into a sequence. False when it cannot go there.
  bool Adopt(TweenState& sequence, TweenState& child, TweenState::Place place, int64_t atUs);
  // Returns how many tweens were stopped.
  int StopAll(bool jumpToEnd);
  int StopOf(const SceneObject& o, bool jumpToEnd);
  // Stops everything without callbacks and lets go of every tween.
  void Clear();
  // Tweens not yet done (sequences count once, their children not).
  int ActiveCount() const;

 private:
  bool EvaluateAt(TweenState& t, int64_t localUs);
  bool Begin(TweenState& t);
  void Apply(TweenState& t, int cycle, float fraction);
  void EvaluateChildren(TweenState& seq, int64_t posUs);
  void Layout(TweenState& seq);
  int64_t CycleUs(const TweenState& t) const;
  int64_t TotalUs(const TweenState& t) const;  // delay + cycles; INT64_MAX when endless
  void Unindex(TweenState& t);
  void Compact();

  explicit TweenSystem(World& world) : world_(world) {}
  World& world_;
  std::vector<std::unique_ptr<TweenState>> tweens_;  // top-level, in creation order
  std::map<uint64_t, TweenState*> index_;
  uint64_t nextId_ = 0;
  int running_ = 0;  // > 0 while the frame's pass runs
};

}  // namespace rr
