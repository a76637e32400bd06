/*
 * Runs coroutines in steps across frames. Each routine or task has a slot in entries_, with its
 * predicate at the same index in preds_. A body runs until Suspend records what it waits for;
 * RunDue and RunEndOfFrame then scan the slots and Resume those that are due. Finish destroys a
 * routine's frame and frees its slot, while a task's slot is freed from its promise's destructor.
 * A body may start other coroutines as it runs, so entries_ can grow and references into it must
 * be fetched again after a resume.
 */
#include "platform/engine/RoutineScheduler.hpp"

#include "platform/engine/Clock.hpp"
#include "platform/engine/Component.hpp"
#include "platform/engine/Log.hpp"
#include "platform/engine/Routine.hpp"
#include "platform/engine/Task.hpp"
#include "platform/engine/TypeRegistry.hpp"
#include "platform/engine/World.hpp"

#include <algorithm>
#include <cmath>
#include <exception>

namespace rr {

namespace {
// An id is the slot number above 40 bits of serial: slot 3 with serial 7 is 3 * 2^40 + 7. The
// serial moves on when a slot is reused, so an old id no longer matches.
constexpr uint64_t kSerialBits = 40;
constexpr uint64_t kSerialMask = (uint64_t(1) << kSerialBits) - 1;
uint32_t SlotOf(uint64_t id) { return static_cast<uint32_t>(id >> kSerialBits); }
}  // namespace

int64_t detail::SecondsToMicros(double seconds) {
  if (!(seconds > 0)) return 0;  // negative and NaN waits end at the next pass
  // Rounds to the nearest microsecond: 0.0166667 s becomes 16667.
  return static_cast<int64_t>(std::llround(seconds * 1e6));
}

RoutineScheduler& CurrentScheduler() { return World::Current().Routines(); }

RoutineScheduler::~RoutineScheduler() { Clear(); }

uint32_t RoutineScheduler::Alloc() {
  uint32_t slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    slot = static_cast<uint32_t>(entries_.size());
    entries_.emplace_back();
    preds_.emplace_back();
  }
  Entry& e = entries_[slot];
  e = Entry{};
  e.id = (uint64_t(slot) << kSerialBits) | (++serial_ & kSerialMask);
  ++live_;
  return slot;
}

uint64_t RoutineScheduler::StartOwned(Component& owner, std::coroutine_handle<> top, PromiseBase& promise) {
  uint32_t slot = Alloc();
  Entry& e = entries_[slot];
  e.top = e.leaf = top;
  e.owner = &owner;
  promise.slot = slot;
  // Copied now because Resume runs the body at once: it may finish and free the slot, and the
  // caller then holds an id that IsRunning denies.
  uint64_t id = e.id;
  owner.routineSlots_.push_back(slot);
  Resume(slot);
  return id;
}

uint32_t RoutineScheduler::RegisterTask(std::coroutine_handle<> top) {
  uint32_t slot = Alloc();
  Entry& e = entries_[slot];
  e.top = e.leaf = top;
  e.isTask = true;
  e.running = true;  // the task's body runs now, until its first wait
  return slot;
}

void RoutineScheduler::ReleaseTask(uint32_t slot) {
  // A slot already released, or gone because Clear emptied the list, is ignored.
  if (slot >= entries_.size() || entries_[slot].id == 0) return;
  Entry& e = entries_[slot];
  e = Entry{};
  preds_[slot] = nullptr;
  free_.push_back(slot);
  --live_;
}

void RoutineScheduler::Suspend(uint32_t slot, std::coroutine_handle<> leaf, WaitKind kind, int64_t durationUs) {
  Entry& e = entries_[slot];
  e.leaf = leaf;
  e.kind = kind;
  e.running = false;
  e.suspendFrame = clock_.frame;
  // RunPass compares this with its own number, so a routine that waits again is not resumed twice
  // in one pass.
  e.suspendPass = pass_;
  if (kind == WaitKind::Scaled) e.untilUs = clock_.gameUs + durationUs;
  else if (kind == WaitKind::Real) e.untilUs = clock_.realUs + durationUs;
}

void RoutineScheduler::SuspendUntil(uint32_t slot, std::coroutine_handle<> leaf, std::function<bool()> pred) {
  Suspend(slot, leaf, WaitKind::Until, 0);
  preds_[slot] = std::move(pred);
}

void RoutineScheduler::SetLeaf(uint32_t slot, std::coroutine_handle<> leaf) { entries_[slot].leaf = leaf; }

void RoutineScheduler::Resume(uint32_t slot) {
  {
    Entry& e = entries_[slot];
    e.kind = WaitKind::Ready;
    e.running = true;
    preds_[slot] = nullptr;
  }
  std::coroutine_handle<> leaf = entries_[slot].leaf;
  leaf.resume();
  // The vector may have grown while the body ran; a finished task has freed its slot.
  Entry& e = entries_[slot];
  if (e.id == 0) return;
  if (e.isTask) {
    if (e.kind == WaitKind::Ready) e.running = false;
    return;
  }
  e.running = false;
  if (e.stopRequested || e.top.done()) Finish(slot);
}

void RoutineScheduler::Finish(uint32_t slot) {
  Entry& e = entries_[slot];
  std::coroutine_handle<> top = e.top;
  if (Component* o = e.owner) {
    auto& v = o->routineSlots_;
    auto it = std::find(v.begin(), v.end(), slot);
    if (it != v.end()) v.erase(it);
  }
  e = Entry{};
  preds_[slot] = nullptr;
  free_.push_back(slot);
  --live_;
  // Destroying the frame runs its locals' destructors; do it after the slot is consistent.
  if (top) top.destroy();
}

void RoutineScheduler::Stop(uint64_t id) {
  uint32_t slot = SlotOf(id);
  if (slot >= entries_.size() || entries_[slot].id != id || entries_[slot].isTask) return;
  Entry& e = entries_[slot];
  if (e.running) e.stopRequested = true;  // stopping itself: ends at its next wait
  else Finish(slot);
}

void RoutineScheduler::StopAllOf(Component& owner) {
  // A copy, since Finish erases from owner.routineSlots_ during the loop.
  std::vector<uint32_t> slots = owner.routineSlots_;
  for (uint32_t slot : slots) Stop(entries_[slot].id);
  // A routine that is running right now ends at its next wait; it must not touch its owner
  // again, which may be on its way out.
  for (uint32_t slot : owner.routineSlots_) entries_[slot].owner = nullptr;
  owner.routineSlots_.clear();
}

bool RoutineScheduler::IsRunning(uint64_t id) const {
  uint32_t slot = SlotOf(id);
  // A routine asked to stop counts as not running, though its body goes on to its next wait.
  return id != 0 && slot < entries_.size() && entries_[slot].id == id && !entries_[slot].stopRequested;
}

void RoutineScheduler::RunPass(bool endOfFrame) {
  const uint64_t pass = ++pass_;
  // Slots appended during the pass lie beyond n and are left for the next one.
  const size_t n = entries_.size();
  for (size_t i = 0; i < n; ++i) {
    Entry& e = entries_[i];
    if (e.id == 0 || e.running || e.suspendPass == pass) continue;
    bool due = false;
    switch (e.kind) {
      case WaitKind::Ready: break;
      // A routine suspended in frame 10 before that frame's pass is left until frame 11.
      case WaitKind::NextFrame: due = !endOfFrame && clock_.frame > e.suspendFrame; break;
      case WaitKind::Scaled: due = !endOfFrame && clock_.gameUs >= e.untilUs; break;
      case WaitKind::Real: due = !endOfFrame && clock_.realUs >= e.untilUs; break;
      case WaitKind::Until: due = !endOfFrame && preds_[i] && preds_[i](); break;
      case WaitKind::EndOfFrame: due = endOfFrame; break;
    }
    if (due) Resume(static_cast<uint32_t>(i));
  }
}

void RoutineScheduler::RunDue() { RunPass(false); }
void RoutineScheduler::RunEndOfFrame() { RunPass(true); }

void RoutineScheduler::Clear() {
  // Destroying frames runs destructors, and one that leads back here must not start a second
  // sweep.
  if (clearing_) return;
  clearing_ = true;
  for (size_t i = 0; i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    if (e.id == 0) continue;
    std::coroutine_handle<> top = e.top;
    bool task = e.isTask;
    if (!task) {
      if (e.owner) e.owner->routineSlots_.clear();
      e = Entry{};
      --live_;
    }
    // A task's promise frees its own slot from its destructor.
    if (top) top.destroy();
    // With no current world the promise's destructor cannot reach this scheduler, so the slot is
    // released here.
    if (task && entries_[i].id != 0) ReleaseTask(static_cast<uint32_t>(i));
  }
  entries_.clear();
  preds_.clear();
  free_.clear();
  live_ = 0;
  clearing_ = false;
}

// --- Routine and Task promise pieces that need the world ---

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
  std::coroutine_handle<> parent = h.promise().parent;
  if (parent) {
    // The parent runs on in the same slot as soon as its handle is returned, so it must be the
    // leaf before that.
    CurrentScheduler().SetLeaf(h.promise().slot, parent);
    return parent;
  }
  // A top-level routine stays suspended at its end, so Resume finds top.done() true and Finish can
  // destroy the frame.
  return std::noop_coroutine();
}

static void LogCoroutineError(const char* what) {
  try {
    // Rethrows the exception in flight to learn its type, so this may be called only while one is
    // being handled.
    throw;
  } catch (const std::exception& ex) {
    Log::Error("{} stopped by an error: {}", what, ex.what());
  } catch (...) {
    Log::Error("{} stopped by an unknown error", what);
  }
}

void Routine::promise_type::unhandled_exception() const { LogCoroutineError("A routine"); }
void Task::promise_type::unhandled_exception() const { LogCoroutineError("A task"); }

Task Task::promise_type::get_return_object() {
  // Runs before the body does, so the slot exists by the task's first wait.
  slot = CurrentScheduler().RegisterTask(std::coroutine_handle<promise_type>::from_promise(*this));
  return Task(state);
}

Task::promise_type::~promise_type() {
  // Set however the frame ends, including after an error or when Clear destroys it, so done means
  // ended, not succeeded.
  state->done = true;
  if (World* w = World::CurrentOrNull()) w->Routines().ReleaseTask(slot);
}

// --- Component routine API ---

RoutineId Component::StartRoutine(Routine routine) {
  Routine::Handle h = routine.Release();
  if (!h) return {};
  // Release has handed over the frame, so when the component cannot take on a routine the frame
  // must be destroyed here or it would leak.
  if (!owner_ || !IsAlive() || destroying_) {
    h.destroy();
    return {};
  }
  return RoutineId{World::Current().Routines().StartOwned(*this, h, h.promise())};
}

void Component::StopRoutine(RoutineId id) {
  if (id) World::Current().Routines().Stop(id.value);
}

void Component::StopAllRoutines() { World::Current().Routines().StopAllOf(*this); }

bool Component::IsRoutineRunning(RoutineId id) const { return World::Current().Routines().IsRunning(id.value); }

}  // namespace rr
