#include "platform/engine/time/RoutineScheduler.hpp"

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/Log.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/core/World.hpp"
#include "platform/engine/time/Clock.hpp"
#include "platform/engine/time/Routine.hpp"
#include "platform/engine/time/Task.hpp"

#include <algorithm>
#include <cmath>
#include <exception>

namespace rr {

namespace {
constexpr uint64_t kSerialBits = 40;
constexpr uint64_t kSerialMask = (uint64_t(1) << kSerialBits) - 1;
uint32_t SlotOf(uint64_t id) { return static_cast<uint32_t>(id >> kSerialBits); }
}  // namespace

int64_t detail::SecondsToMicros(double seconds) {
  if (!(seconds > 0)) return 0;  // negative and NaN waits end at the next pass
  return static_cast<int64_t>(std::llround(seconds * 1e6));
}

RoutineScheduler::RoutineScheduler(const ClockState& clock) : clock_(clock) { current_ = this; }

RoutineScheduler::~RoutineScheduler() {
  Clear();
  if (current_ == this) current_ = nullptr;
}

uint32_t RoutineScheduler::Alloc() {
  uint32_t slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    slot = static_cast<uint32_t>(hot_.size());
    hot_.emplace_back();
    cold_.emplace_back();
  }
  hot_[slot] = Hot{};
  cold_[slot] = Cold{};
  cold_[slot].id = (uint64_t(slot) << kSerialBits) | (++serial_ & kSerialMask);
  ++live_;
  return slot;
}

uint64_t RoutineScheduler::StartOwned(Component& owner, std::coroutine_handle<> top, PromiseBase& promise) {
  uint32_t slot = Alloc();
  hot_[slot].leaf = top;
  cold_[slot].top = top;
  cold_[slot].owner = &owner;
  promise.slot = slot;
  uint64_t id = cold_[slot].id;
  LinkOwned(slot, owner);
  Resume(slot);
  return id;
}

uint32_t RoutineScheduler::RegisterTask(std::coroutine_handle<> top) {
  uint32_t slot = Alloc();
  hot_[slot].leaf = top;
  hot_[slot].isTask = true;
  cold_[slot].top = top;
  return slot;
}

void RoutineScheduler::ReleaseTask(uint32_t slot) {
  if (slot >= cold_.size() || cold_[slot].id == 0) return;
  if (hot_[slot].kind == WaitKind::EndOfFrame) --endOfFrameWaiters_;
  hot_[slot] = Hot{};
  cold_[slot] = Cold{};
  free_.push_back(slot);
  --live_;
}

void RoutineScheduler::SuspendUntil(uint32_t slot, std::coroutine_handle<> leaf, std::function<bool()> pred) {
  Suspend(slot, leaf, WaitKind::Until, 0);
  cold_[slot].pred = std::move(pred);
}

void RoutineScheduler::Resume(uint32_t slot) {
  Hot& h = hot_[slot];
  if (h.kind == WaitKind::Until) cold_[slot].pred = nullptr;
  else if (h.kind == WaitKind::EndOfFrame) --endOfFrameWaiters_;
  h.kind = WaitKind::Ready;
  std::coroutine_handle<> leaf = h.leaf;
  leaf.resume();
  // The arrays may have grown while the body ran. A body that waits again has set its entry
  // to the new wait; anything else needs a closer look.
  const Hot& after = hot_[slot];
  if (after.kind == WaitKind::Ready || after.stopRequested) AfterResume(slot);
}

void RoutineScheduler::AfterResume(uint32_t slot) {
  Hot& h = hot_[slot];
  if (cold_[slot].id == 0) return;  // a finished task freed its own slot
  if (h.isTask) return;
  // Still Ready after the resume: the routine ran off its end without waiting again.
  Finish(slot);
}

void RoutineScheduler::LinkOwned(uint32_t slot, Component& owner) {
  Cold& c = cold_[slot];
  c.prevOwned = Component::kNoRoutine;
  c.nextOwned = owner.firstRoutine_;
  if (c.nextOwned != Component::kNoRoutine) cold_[c.nextOwned].prevOwned = slot;
  owner.firstRoutine_ = slot;
}

void RoutineScheduler::UnlinkOwned(uint32_t slot) {
  Cold& c = cold_[slot];
  if (c.prevOwned != Component::kNoRoutine) cold_[c.prevOwned].nextOwned = c.nextOwned;
  else if (c.owner) c.owner->firstRoutine_ = c.nextOwned;
  if (c.nextOwned != Component::kNoRoutine) cold_[c.nextOwned].prevOwned = c.prevOwned;
  c.prevOwned = c.nextOwned = Component::kNoRoutine;
}

void RoutineScheduler::Finish(uint32_t slot) {
  std::coroutine_handle<> top = cold_[slot].top;
  if (cold_[slot].owner) UnlinkOwned(slot);
  if (hot_[slot].kind == WaitKind::EndOfFrame) --endOfFrameWaiters_;
  hot_[slot] = Hot{};
  cold_[slot] = Cold{};
  free_.push_back(slot);
  --live_;
  // Destroying the frame runs its locals' destructors; do it after the slot is consistent.
  if (top) top.destroy();
}

void RoutineScheduler::Stop(uint64_t id) {
  uint32_t slot = SlotOf(id);
  if (slot >= cold_.size() || cold_[slot].id != id || hot_[slot].isTask) return;
  if (hot_[slot].kind == WaitKind::Ready) hot_[slot].stopRequested = true;  // stopping itself: ends at its next wait
  else Finish(slot);
}

void RoutineScheduler::StopAllOf(Component& owner) {
  // Oldest first, as they were started; the list is detached before any of them finishes.
  std::vector<uint32_t> slots;
  for (uint32_t s = owner.firstRoutine_; s != Component::kNoRoutine; s = cold_[s].nextOwned) slots.push_back(s);
  std::reverse(slots.begin(), slots.end());
  owner.firstRoutine_ = Component::kNoRoutine;
  for (uint32_t s : slots) cold_[s].prevOwned = cold_[s].nextOwned = Component::kNoRoutine;
  for (uint32_t slot : slots) {
    if (cold_[slot].id == 0 || cold_[slot].owner != &owner) continue;
    // A routine that is running right now ends at its next wait; it must not touch its owner
    // again, which may be on its way out.
    cold_[slot].owner = nullptr;
    if (hot_[slot].kind == WaitKind::Ready) hot_[slot].stopRequested = true;
    else Finish(slot);
  }
}

bool RoutineScheduler::IsRunning(uint64_t id) const {
  uint32_t slot = SlotOf(id);
  return id != 0 && slot < cold_.size() && cold_[slot].id == id && !hot_[slot].stopRequested;
}

void RoutineScheduler::RunDue() {
  const uint32_t pass = ++pass_;
  frame_ = static_cast<int64_t>(clock_.frame);
  const size_t n = hot_.size();
  const int64_t game = clock_.gameUs, real = clock_.realUs, frame = frame_;
  for (size_t i = 0; i < n; ++i) {
    Hot& h = hot_[i];
    if (h.pass == pass) continue;
    bool due;
    switch (h.kind) {
      case WaitKind::NextFrame: due = frame > h.until; break;
      case WaitKind::Scaled: due = game >= h.until; break;
      case WaitKind::Real: due = real >= h.until; break;
      case WaitKind::Until: due = cold_[i].pred && cold_[i].pred(); break;
      default: due = false; break;  // free, running or waiting for the end of the frame
    }
    if (!due) continue;
    if (h.kind == WaitKind::Until) {
      Resume(static_cast<uint32_t>(i));
      continue;
    }
    // The common case, inline: mark running, resume, and look closer only if it did not wait again.
    h.kind = WaitKind::Ready;
    std::coroutine_handle<> leaf = h.leaf;
    leaf.resume();
    const Hot& after = hot_[i];
    if (after.kind == WaitKind::Ready || after.stopRequested) AfterResume(static_cast<uint32_t>(i));
  }
}

void RoutineScheduler::RunEndOfFrame() {
  const uint32_t pass = ++pass_;
  if (endOfFrameWaiters_ == 0) return;
  const size_t n = hot_.size();
  for (size_t i = 0; i < n; ++i)
    if (hot_[i].kind == WaitKind::EndOfFrame && hot_[i].pass != pass) Resume(static_cast<uint32_t>(i));
}

void RoutineScheduler::Clear() {
  if (clearing_) return;
  clearing_ = true;
  for (size_t i = 0; i < cold_.size(); ++i) {
    if (cold_[i].id == 0) continue;
    std::coroutine_handle<> top = cold_[i].top;
    bool task = hot_[i].isTask;
    if (!task) {
      if (cold_[i].owner) cold_[i].owner->firstRoutine_ = Component::kNoRoutine;
      hot_[i] = Hot{};
      cold_[i] = Cold{};
      --live_;
    }
    // A task's promise frees its own slot from its destructor.
    if (top) top.destroy();
    if (task && cold_[i].id != 0) ReleaseTask(static_cast<uint32_t>(i));
  }
  hot_.clear();
  cold_.clear();
  free_.clear();
  live_ = 0;
  endOfFrameWaiters_ = 0;
  clearing_ = false;
}

// --- Routine and Task promise pieces that need the world ---

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
  std::coroutine_handle<> parent = h.promise().parent;
  if (parent) {
    CurrentScheduler().SetLeaf(h.promise().slot, parent);
    return parent;
  }
  return std::noop_coroutine();
}

static void LogCoroutineError(const char* what) {
  try {
    throw;
  } catch (const std::exception& ex) {
    Log::Error("Unhandled error in {}: {}", what, ex.what());
  } catch (...) {
    Log::Error("Unhandled error in {}: unknown error", what);
  }
}

void Routine::promise_type::unhandled_exception() const { LogCoroutineError("a routine"); }
void Task::promise_type::unhandled_exception() const { LogCoroutineError("a task"); }

Task Task::promise_type::get_return_object() {
  slot = CurrentScheduler().RegisterTask(std::coroutine_handle<promise_type>::from_promise(*this));
  return Task(state);
}

Task::promise_type::~promise_type() {
  state->done = true;
  if (World* w = World::CurrentOrNull()) w->Routines().ReleaseTask(slot);
}

// --- Component routine API ---

RoutineId Component::StartRoutine(Routine routine) {
  Routine::Handle h = routine.Release();
  if (!h) return {};
  if (!owner_ || !IsAlive() || destroying_) {
    h.destroy();
    return {};
  }
  if (!owner_->ActiveInHierarchy()) {
    // Deactivation stops routines; one started while inactive would run on a hidden object.
    Log::Warn("{} on {} did not start a routine: its object is not active", type_->name, owner_->Path());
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
