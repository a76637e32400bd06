// Tweens are evaluated by absolute time: each frame a top-level tween adds the frame's time
// to its elapsed time and is evaluated at that time; a sequence evaluates each child at the
// sequence's time minus the child's start. So a frame that jumps over a step boundary first
// finishes the earlier step (its end value and completion) and then starts the next one from
// that end value. Callbacks may create, stop or chain tweens at any time: new tweens wait for
// the next frame, stopped ones are only flagged here and dropped after the pass.
#include "platform/engine/motion/TweenSystem.hpp"

#include "platform/engine/core/Log.hpp"
#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/ui/Graphic.hpp"
#include "platform/engine/ui/Text.hpp"
#include "platform/engine/ui/UiRect.hpp"

#include <algorithm>
#include <climits>
#include <cmath>

namespace rr {

void ReflectEnum(EnumBuilder<RepeatMode>& e) {
  e.Value("Restart", RepeatMode::Restart).Value("Yoyo", RepeatMode::Yoyo).Value("Incremental", RepeatMode::Incremental);
}

namespace {

constexpr int64_t kForever = INT64_MAX;

// The cap leaves room to add a delay and a duration, each at most a quarter of the range, without
// overflow.
int64_t Micros(double seconds) {
  if (!(seconds > 0)) return 0;  // also NaN
  if (seconds > 1e12) return kForever / 4;
  return static_cast<int64_t>(std::llround(seconds * 1e6));
}

using Kind = TweenState::Kind;

// Resolved again at each use because the target can be destroyed between frames. Null means that
// it is gone or is of another type.
SceneObject* TargetObject(const TweenState& t) { return dynamic_cast<SceneObject*>(ObjectTable::Resolve(t.target)); }
template <class C>
C* TargetComponent(const TweenState& t) {
  return dynamic_cast<C*>(ObjectTable::Resolve(t.target));
}

void Set3(float* d, Vec3 v) { d[0] = v.x, d[1] = v.y, d[2] = v.z, d[3] = 0; }
void SetColor(float* d, Color c) { d[0] = c.r, d[1] = c.g, d[2] = c.b, d[3] = c.a; }

}  // namespace

TweenSystem& TweenSystem::Of(World& world) {
  if (auto* s = world.GetSystem<TweenSystem>()) return *s;
  // The constructor is private, so std::make_unique cannot call it. The reference is taken before
  // ownership moves to the world; the object itself stays where it is.
  auto s = std::unique_ptr<TweenSystem>(new TweenSystem(world));
  TweenSystem& ref = *s;
  world.AddSystem(std::move(s));
  return ref;
}

TweenState& TweenSystem::Create(Kind kind, Handle target, float seconds) {
  auto t = std::make_unique<TweenState>();
  // Ids start at 1 and are not reused, so a default handle with id 0 finds nothing, and neither
  // does a handle to a dropped tween.
  t->id = ++nextId_;
  t->kind = kind;
  t->target = target;
  t->durationUs = Micros(seconds);
  // The frame's pass skips tweens born in the same frame, which leaves the caller time to chain
  // options.
  t->bornFrame = world_.Clock().frame;
  // A count reads best at an even pace; motion eases out.
  t->easing = kind == Kind::Counter ? Easing::Linear : Easing::QuadOut;
  TweenState& ref = *t;
  // The index and the returned reference stay valid when the list grows, because only the owning
  // pointers move, not the states.
  index_[ref.id] = &ref;
  tweens_.push_back(std::move(t));
  return ref;
}

TweenState* TweenSystem::Find(uint64_t id) const {
  auto it = index_.find(id);
  return it == index_.end() ? nullptr : it->second;
}

// For a sequence this is the latest end among its children, so it is right only after Layout has
// set their start times. One endless child makes the whole cycle endless.
int64_t TweenSystem::CycleUs(const TweenState& t) const {
  if (t.kind != Kind::Sequence) return t.durationUs;
  int64_t end = 0;
  for (const auto& c : t.children) {
    if (!c.tween) {
      end = std::max(end, c.atUs);
      continue;
    }
    int64_t total = TotalUs(*c.tween);
    if (total == kForever) return kForever;
    end = std::max(end, c.atUs + total);
  }
  return end;
}

// A delay of 0.5 s and three cycles of 0.7 s give 500000 + 3 * 700000 = 2600000. Repeats of 0
// count as 1, and an endless tween with an empty cycle counts as one cycle, since it could never
// advance. The division tests for overflow before the multiplication is done.
int64_t TweenSystem::TotalUs(const TweenState& t) const {
  int64_t cycle = CycleUs(t);
  if (t.repeats < 0 && cycle > 0) return kForever;
  if (cycle == kForever) return kForever;
  int64_t n = std::max(1, t.repeats);
  if (cycle > 0 && n > (kForever / 2 - t.delayUs) / cycle) return kForever;
  return t.delayUs + cycle * n;
}

// Walks the children in the order they were placed, tracking the latest end so far and the start
// that With shares. A 0.7 s tween, a 1 s tween placed With it and a third placed Then start at 0,
// 0 and 1 s.
void TweenSystem::Layout(TweenState& seq) {
  if (seq.laidOut) return;
  seq.laidOut = true;
  int64_t lastStart = 0, lastEnd = 0;
  for (auto& c : seq.children) {
    // A nested sequence has no known length until its own children are laid out.
    if (c.tween && c.tween->kind == Kind::Sequence) Layout(*c.tween);
    int64_t length = c.tween ? TotalUs(*c.tween) : 0;
    switch (c.place) {
      case TweenState::Place::Then:
        c.atUs = lastEnd;
        lastStart = c.atUs;
        break;
      case TweenState::Place::With: c.atUs = lastStart; break;
      case TweenState::Place::At: c.atUs = c.requestedUs; break;
      case TweenState::Place::Wait:
        c.atUs = lastEnd;
        lastStart = lastEnd;
        length = c.requestedUs;
        break;
      case TweenState::Place::Call: c.atUs = lastEnd; break;
    }
    int64_t end = length == kForever ? kForever : c.atUs + length;
    lastEnd = std::max(lastEnd, end);
  }
  // Children run in order of their start; equal starts keep the order they were placed in.
  std::stable_sort(seq.children.begin(), seq.children.end(),
                   [](const TweenState::Child& a, const TweenState::Child& b) { return a.atUs < b.atUs; });
  // Trailing pauses lengthen the sequence: keep one marker at the end.
  if (lastEnd != kForever && lastEnd > CycleUs(seq)) {
    // CycleUs counts a pause only by its start: a 0.7 s tween and a 0.3 s wait would give 0.7 s.
    // The marker at 1 s has no callback and only extends the end.
    TweenState::Child marker;
    marker.place = TweenState::Place::Call;
    marker.atUs = lastEnd;
    seq.children.push_back(std::move(marker));
  }
}

// Runs once, when the delay is over, so a child of a sequence reads the value that earlier
// children left behind. Returns false when the target is gone or of the wrong type; the callers
// then mark the tween dead.
bool TweenSystem::Begin(TweenState& t) {
  if (t.kind == Kind::Sequence) {
    Layout(t);
    return true;
  }
  if (t.kind == Kind::Float || t.kind == Kind::Counter) {
    if (t.kind == Kind::Counter && !TargetComponent<Text>(t)) return false;
    return true;
  }
  float current[4]{};
  Quat currentRot;
  switch (t.kind) {
    case Kind::Scale:
    case Kind::Move:
    case Kind::MoveLocal:
    case Kind::Rotate:
    case Kind::RotateLocal: {
      SceneObject* o = TargetObject(t);
      if (!o) return false;
      Transform& tr = o->transform;
      if (t.kind == Kind::Scale) Set3(current, tr.LocalScale());
      if (t.kind == Kind::Move) Set3(current, tr.Position());
      if (t.kind == Kind::MoveLocal) Set3(current, tr.LocalPosition());
      if (t.kind == Kind::Rotate) currentRot = tr.Rotation();
      if (t.kind == Kind::RotateLocal) currentRot = tr.LocalRotation();
      break;
    }
    case Kind::Slide: {
      UiRect* r = TargetComponent<UiRect>(t);
      if (!r) return false;
      current[0] = r->anchoredPosition.x, current[1] = r->anchoredPosition.y;
      break;
    }
    case Kind::Fade:
    case Kind::Tint: {
      Graphic* g = TargetComponent<Graphic>(t);
      if (!g) return false;
      if (t.kind == Kind::Fade) current[0] = g->color.a;
      else SetColor(current, g->color);
      break;
    }
    default: break;
  }
  bool rotation = t.kind == Kind::Rotate || t.kind == Kind::RotateLocal;
  if (!t.fromGiven) {
    std::copy(std::begin(current), std::end(current), t.from);
    t.fromRot = currentRot;
  } else if (rotation) {
    t.fromRot = Quat::Euler(t.from[0], t.from[1], t.from[2]);
  }
  if (rotation) {
    // An offset rotation turns by the given Euler angles (so a full turn is possible).
    if (!t.offset) t.toRot = Quat::Euler(t.to[0], t.to[1], t.to[2]);
  } else if (t.offset) {
    // Turns the offset into an absolute end value, so it must happen only once: from 1 with an
    // offset of 0.5 becomes 1.5, and a second run would make it 2.5.
    for (int i = 0; i < 4; ++i) t.to[i] += t.from[i];
  }
  return true;
}

// Writes the value for one point of one cycle, with `fraction` running from 0 to 1 within it. A
// target that has gone marks the tween dead, which EvaluateAt checks before it runs any callback.
void TweenSystem::Apply(TweenState& t, int cycle, float fraction) {
  float u = fraction;
  // Odd cycles run backwards: a fraction of 0.25 in cycle 1 becomes 0.75. Mirroring before easing
  // makes the way back retrace the same curve.
  if (t.repeatMode == RepeatMode::Yoyo && cycle % 2 == 1) u = 1 - u;
  float e = Ease(t.easing, u);
  float v[4];
  for (int i = 0; i < 4; ++i) {
    float a = t.from[i], b = t.to[i];
    // Each cycle starts where the one before ended: going from 0 to 10, cycle 2 covers 20 to 30.
    if (t.repeatMode == RepeatMode::Incremental) {
      float step = b - a;
      a += step * float(cycle);
      b += step * float(cycle);
    }
    // This form gives exactly a at 0 and exactly b at 1.
    v[i] = a * (1 - e) + b * e;
  }
  switch (t.kind) {
    case Kind::Scale:
    case Kind::Move:
    case Kind::MoveLocal: {
      SceneObject* o = TargetObject(t);
      if (!o) return void(t.dead = true);
      Vec3 p{v[0], v[1], v[2]};
      if (t.kind == Kind::Scale) o->transform.SetLocalScale(p);
      else if (t.kind == Kind::Move) o->transform.SetPosition(p);
      else o->transform.SetLocalPosition(p);
      return;
    }
    case Kind::Rotate:
    case Kind::RotateLocal: {
      SceneObject* o = TargetObject(t);
      if (!o) return void(t.dead = true);
      Quat q;
      // The angles are scaled, not the finished rotation, because a quaternion for 360 degrees is
      // the same as no turn. Half-way through, this gives a real 180.
      if (t.offset) {
        float turns = t.repeatMode == RepeatMode::Incremental ? float(cycle) + e : e;
        q = t.fromRot * Quat::Euler(t.to[0] * turns, t.to[1] * turns, t.to[2] * turns);
      } else {
        Quat a = t.fromRot, b = t.toRot;
        for (int i = 0; t.repeatMode == RepeatMode::Incremental && i < cycle; ++i) {
          // `d` is the turn from start to end, applied once for each earlier cycle. A turn from 0
          // to 40 degrees about one axis covers 80 to 120 in cycle 2.
          Quat d = t.toRot * t.fromRot.Inverse();
          a = d * a;
          b = d * b;
        }
        // The ends are returned exactly, and easing values outside 0 to 1 are held at them.
        q = e <= 0 ? a : (e >= 1 ? b : Slerp(a, b, e));
      }
      if (t.kind == Kind::Rotate) o->transform.SetRotation(q);
      else o->transform.SetLocalRotation(q);
      return;
    }
    case Kind::Slide:
      if (UiRect* r = TargetComponent<UiRect>(t)) r->anchoredPosition = {v[0], v[1]};
      else t.dead = true;
      return;
    case Kind::Fade:
      // Only alpha is written, so a tint on the same graphic can change the other channels
      // meanwhile.
      if (Graphic* g = TargetComponent<Graphic>(t)) g->color.a = v[0];
      else t.dead = true;
      return;
    case Kind::Tint:
      if (Graphic* g = TargetComponent<Graphic>(t)) g->color = {v[0], v[1], v[2], v[3]};
      else t.dead = true;
      return;
    case Kind::Counter:
      if (Text* l = TargetComponent<Text>(t)) l->text = Text::WithThousands(std::llround(double(v[0])));
      else t.dead = true;
      return;
    case Kind::Float:
      if (t.apply) t.apply(v[0]);
      return;
    case Kind::Sequence: return;
  }
}

// Children are sorted by start, so when one frame spans several of them, the earlier ones reach
// their end before later ones begin. The loop stops if a callback ends the sequence.
void TweenSystem::EvaluateChildren(TweenState& seq, int64_t pos) {
  for (size_t i = 0; i < seq.children.size() && !seq.dead; ++i) {
    TweenState::Child& c = seq.children[i];
    if (c.done || pos < c.atUs) continue;
    if (!c.tween) {
      // Marked before the call, so the callback counts as done whatever it does to the sequence.
      c.done = true;
      if (c.call) c.call();
      continue;
    }
    c.done = EvaluateAt(*c.tween, pos - c.atUs);
  }
}

// Shows the tween at `local`, the time since its own start including the delay, and returns true
// once nothing is left to evaluate. With a 0.5 s delay, a 0.7 s duration and two repeats, a
// `local` of 1.4 s gives a run of 0.9 s: cycle 1, 0.2 s into it.
bool TweenSystem::EvaluateAt(TweenState& t, int64_t local) {
  if (t.dead) return true;
  if (t.hasOwner && !ObjectTable::Resolve(t.owner)) {
    t.dead = true;
    return true;
  }
  if (local < t.delayUs) return false;
  // While this is set, Stop does not jump to the end, so a callback cannot re-enter the evaluation
  // of its own tween.
  t.evaluating = true;
  if (!t.started) {
    t.started = true;
    if (!Begin(t)) t.dead = true;
  }
  bool end = false;
  int cycle = 0;
  int64_t pos = 0;
  int64_t cycleUs = t.dead ? 0 : CycleUs(t);
  int64_t run = local - t.delayUs;
  // With no length there is nothing to divide by, so the last cycle is shown at its end at once.
  if (cycleUs <= 0) {
    end = true;
    cycle = std::max(1, t.repeats) - 1;
  } else if (t.repeats >= 0 && TotalUs(t) != kForever && run >= cycleUs * std::max(1, t.repeats)) {
    end = true;
    // The end is the last cycle at its full length; the remainder used below would be 0 there and
    // show the cycle's start. A Yoyo tween with two repeats thus ends in cycle 1 at fraction 1,
    // back at its start value.
    cycle = std::max(1, t.repeats) - 1;
    pos = cycleUs;
  } else {
    cycle = static_cast<int>(std::min<int64_t>(run / cycleUs, INT_MAX));
    pos = run % cycleUs;
  }
  if (!t.dead) {
    if (t.kind == Kind::Sequence) {
      // Only the cycle left behind is finished. With a 1 s cycle, a jump from 0.9 s to 3.2 s
      // completes cycle 0 and continues 0.2 s into cycle 3, without playing 1 and 2.
      if (cycle != t.cycle) {
        // Finish the cycle that was jumped past, then replay the children.
        EvaluateChildren(t, cycleUs);
        // `started` stays set, so Begin does not run again and offsets are not added twice.
        for (auto& c : t.children) {
          c.done = false;
          if (c.tween) c.tween->finished = false;
        }
        t.cycle = cycle;
      }
      EvaluateChildren(t, end ? cycleUs : pos);
    } else {
      Apply(t, cycle, cycleUs <= 0 ? 1.0f : float(double(pos) / double(cycleUs)));
    }
  }
  // The callback may stop this tween; the check after it then returns before the completion runs.
  if (!t.dead && t.step) t.step();
  t.evaluating = false;
  if (t.dead) return true;
  if (end) {
    // Set before the callback, so a Stop from inside it returns at once and the completion cannot
    // run twice.
    t.finished = true;
    if (t.done) t.done();
    return true;
  }
  return false;
}

void TweenSystem::AfterLateUpdate() {
  const ClockState& clock = world_.Clock();
  // Keeps Compact from removing slots or freeing states while the loop and its callbacks use them.
  ++running_;
  // The count is fixed up front, so tweens appended by callbacks are not visited. Slots are read
  // by index because the list may grow, and a slot may be null after Adopt.
  size_t n = tweens_.size();
  for (size_t i = 0; i < n; ++i) {
    TweenState* t = tweens_[i].get();
    if (!t || t->dead || t->finished || t->paused || t->bornFrame == clock.frame) continue;
    t->elapsedUs += t->realTime ? clock.unscaledDeltaUs : clock.deltaUs;
    if (EvaluateAt(*t, t->elapsedUs)) t->finished = true;
  }
  --running_;
  Compact();
}

// A sequence owns its children and they are freed with it, so their ids must leave the index too,
// or Find would return pointers to freed states.
void TweenSystem::Unindex(TweenState& t) {
  index_.erase(t.id);
  for (auto& c : t.children)
    if (c.tween) Unindex(*c.tween);
}

void TweenSystem::Compact() {
  if (running_ > 0) return;
  for (auto& t : tweens_)
    if (t && (t->dead || t->finished)) {
      Unindex(*t);
      t.reset();
    }
  // Also removes the null slots left by Adopt.
  std::erase(tweens_, nullptr);
}

// Outside the frame's pass, a stopped top-level tween is freed before this returns, so `t` must
// not be used afterwards. A stopped child stays in its sequence, which treats it as done.
void TweenSystem::Stop(TweenState& t, bool jumpToEnd) {
  if (t.dead || t.finished) return;
  if (jumpToEnd && !t.evaluating) {
    if (t.repeats < 0) {
      // An endless tween ends at the end of the cycle it is in.
      int64_t cycleUs = CycleUs(t);
      if (!t.started) {
        t.started = true;
        if (!Begin(t)) t.dead = true;
        // Asked again because a sequence knows its length only after Begin has laid it out.
        cycleUs = CycleUs(t);
      }
      int64_t run = std::max<int64_t>(0, t.elapsedUs - t.delayUs);
      // With a 0.7 s cycle and 1.5 s run, two cycles are complete, so repeats becomes 3 and the
      // end lies at 2.1 s.
      t.repeats = cycleUs > 0 ? static_cast<int>(std::min<int64_t>(run / cycleUs + 1, INT_MAX)) : 1;
    }
    if (!t.dead) {
      if (!t.started) {
        t.started = true;
        if (!Begin(t)) t.dead = true;
      }
      int64_t total = TotalUs(t);
      // Evaluating at the total time takes the normal end path: end value, step callback,
      // completion. If the total is still endless, as with an endless child, the tween just ends
      // where it is.
      if (!t.dead && total != kForever) EvaluateAt(t, total);
    }
  }
  t.dead = true;
  Compact();
}

bool TweenSystem::Adopt(TweenState& seq, TweenState& child, TweenState::Place place, int64_t atUs) {
  if (seq.kind != Kind::Sequence || &seq == &child || child.parent || seq.laidOut) {
    Log::Warn("A tween can join a sequence only once, and only before the sequence starts");
    return false;
  }
  // A sequence must not end up inside itself, so a child that is one of its ancestors is refused.
  for (const TweenState* p = &seq; p; p = p->parent)
    if (p == &child) return false;
  auto it = std::find_if(tweens_.begin(), tweens_.end(), [&](const auto& p) { return p.get() == &child; });
  if (it == tweens_.end()) return false;
  TweenState::Child c;
  c.place = place;
  c.requestedUs = atUs;
  c.tween = std::move(*it);  // leaves a null slot: the frame's pass may be walking the list
  // The state itself has not moved, so its index entry and existing handles still work. Its time
  // now comes from the sequence, hence the elapsed time starts from zero.
  child.parent = &seq;
  child.elapsedUs = 0;
  seq.children.push_back(std::move(c));
  Compact();
  return true;
}

int TweenSystem::StopAll(bool jumpToEnd) {
  // Ids are collected first because Stop can compact the list and run callbacks that change it.
  // Each is looked up again, and tweens created by those callbacks are not stopped.
  std::vector<uint64_t> ids;
  for (const auto& t : tweens_)
    if (t && !t->dead && !t->finished) ids.push_back(t->id);
  int n = 0;
  for (uint64_t id : ids)
    if (TweenState* t = Find(id); t && !t->dead && !t->finished) {
      Stop(*t, jumpToEnd);
      ++n;
    }
  return n;
}

int TweenSystem::StopOf(const SceneObject& o, bool jumpToEnd) {
  // Matches tweens on the object itself and on its components, such as a graphic being faded.
  auto targets = [&](const TweenState& t) {
    Object* x = ObjectTable::Resolve(t.target);
    if (x == &o) return true;
    auto* c = dynamic_cast<Component*>(x);
    return c && &c->Owner() == &o;
  };
  std::vector<uint64_t> ids;
  // Goes down into sequences, so a matching child is stopped alone while the rest of its sequence
  // plays on.
  std::function<void(const TweenState&)> collect = [&](const TweenState& t) {
    if (t.dead || t.finished) return;
    if (t.kind != Kind::Sequence && targets(t)) ids.push_back(t.id);
    for (const auto& c : t.children)
      if (c.tween) collect(*c.tween);
  };
  for (const auto& t : tweens_)
    if (t) collect(*t);
  int n = 0;
  for (uint64_t id : ids)
    if (TweenState* t = Find(id); t && !t->dead && !t->finished) {
      Stop(*t, jumpToEnd);
      ++n;
    }
  return n;
}

// During the frame's pass the tweens are only flagged here and are freed when it ends.
void TweenSystem::Clear() {
  for (auto& t : tweens_)
    if (t) t->dead = true;
  Compact();
}

// Paused tweens and those still in their delay count as well.
int TweenSystem::ActiveCount() const {
  int n = 0;
  for (const auto& t : tweens_)
    if (t && !t->dead && !t->finished) ++n;
  return n;
}

}  // namespace rr
