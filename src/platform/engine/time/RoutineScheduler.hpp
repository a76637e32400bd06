// Runs routines and tasks: C++20 coroutines resumed on the main thread.
//
// A routine is owned by a component and stopped when that component's object is deactivated
// or destroyed; a task belongs to nobody and tests its own references after each wait. Both
// wait through the same awaitables and the same rule: a wait is over when the elapsed time is
// at least its duration, checked once per frame in the routines phase (end-of-frame waits in
// the end-of-frame phase). A coroutine resumes at most once per pass, so a zero wait yields.
//
// Entries are split in two arrays: what the per-frame pass reads (24 bytes each) and what
// only starting, stopping and finishing need.
#pragma once

#include "platform/engine/core/Ref.hpp"
#include "platform/engine/time/Clock.hpp"

#include <coroutine>
#include <cstdint>
#include <functional>
#include <vector>

namespace rr {

class Component;

enum class WaitKind : uint8_t { Ready, NextFrame, Scaled, Real, Until, EndOfFrame };

struct PromiseBase {
  uint32_t slot = UINT32_MAX;
};

class RoutineScheduler {
 public:
  explicit RoutineScheduler(const ClockState& clock);
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  // The scheduler of the current world (set while that world exists).
  static RoutineScheduler& Current() { return *current_; }

  // Takes ownership of a routine's frame and runs it up to its first wait.
  uint64_t StartOwned(Component& owner, std::coroutine_handle<> top, PromiseBase& promise);
  uint32_t RegisterTask(std::coroutine_handle<> top);
  void ReleaseTask(uint32_t slot);

  // Called by the awaitables on every wait: kept inline, it is the hot path of a resume.
  void Suspend(uint32_t slot, std::coroutine_handle<> leaf, WaitKind kind, int64_t durationUs) {
    Hot& h = hot_[slot];
    h.leaf = leaf;
    h.kind = kind;
    h.pass = pass_;
    switch (kind) {
      case WaitKind::Scaled: h.until = clock_.gameUs + durationUs; break;
      case WaitKind::Real: h.until = clock_.realUs + durationUs; break;
      case WaitKind::NextFrame: h.until = frame_; break;
      case WaitKind::EndOfFrame: ++endOfFrameWaiters_; break;
      default: break;
    }
  }
  // The next-frame and end-of-frame waits, the commonest, with nothing to compute.
  template <WaitKind K>
  void SuspendFor(uint32_t slot, std::coroutine_handle<> leaf) {
    static_assert(K == WaitKind::NextFrame || K == WaitKind::EndOfFrame);
    Hot& h = hot_[slot];
    h.leaf = leaf;
    h.kind = K;
    h.pass = pass_;
    if constexpr (K == WaitKind::NextFrame) h.until = frame_;
    else ++endOfFrameWaiters_;
  }
  void SuspendUntil(uint32_t slot, std::coroutine_handle<> leaf, std::function<bool()> pred);
  void SetLeaf(uint32_t slot, std::coroutine_handle<> leaf) { hot_[slot].leaf = leaf; }

  void Stop(uint64_t id);
  void StopAllOf(Component& owner);
  bool IsRunning(uint64_t id) const;

  // The frame loop tells the scheduler a frame began (next-frame waits count frames).
  void BeginFrame() { frame_ = static_cast<int64_t>(clock_.frame); }
  // The routines phase and the end-of-frame phase of the frame loop.
  void RunDue();
  void RunEndOfFrame();
  // Destroys every coroutine frame (the world is going away).
  void Clear();
  size_t Count() const { return live_; }

 private:
  // kind Ready means not waiting: running now, or just made.
  struct Hot {
    std::coroutine_handle<> leaf;
    int64_t until = 0;  // due time (µs), or the frame of a next-frame wait
    uint32_t pass = 0;  // the pass it last suspended in
    WaitKind kind = WaitKind::Ready;
    bool isTask = false;
    bool stopRequested = false;
  };
  struct Cold {
    std::coroutine_handle<> top;
    Component* owner = nullptr;  // valid while the entry lives: the owner stops its routines before it goes
    uint64_t id = 0;             // 0: free slot
    std::function<bool()> pred;  // WaitUntil
    // The owner's routines as a list from Component::firstRoutine_, newest first.
    uint32_t prevOwned = UINT32_MAX, nextOwned = UINT32_MAX;
  };
  void LinkOwned(uint32_t slot, Component& owner);
  void UnlinkOwned(uint32_t slot);
  uint32_t Alloc();
  void Resume(uint32_t slot);
  void AfterResume(uint32_t slot);
  void Finish(uint32_t slot);

  static inline RoutineScheduler* current_ = nullptr;
  const ClockState& clock_;
  std::vector<Hot> hot_;
  std::vector<Cold> cold_;
  std::vector<uint32_t> free_;
  uint64_t serial_ = 0;
  uint32_t pass_ = 1;
  int64_t frame_ = 0;
  size_t live_ = 0;
  size_t endOfFrameWaiters_ = 0;
  bool clearing_ = false;
};

// The scheduler of the current world.
inline RoutineScheduler& CurrentScheduler() { return RoutineScheduler::Current(); }

namespace detail {
struct WaitAwaiter {
  WaitKind kind;
  int64_t durationUs;
  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    CurrentScheduler().Suspend(h.promise().slot, h, kind, durationUs);
  }
  void await_resume() const noexcept {}
};
template <WaitKind K>
struct FrameAwaiter {
  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    CurrentScheduler().SuspendFor<K>(h.promise().slot, h);
  }
  void await_resume() const noexcept {}
};
struct UntilAwaiter {
  std::function<bool()> pred;
  bool await_ready() const { return pred(); }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    CurrentScheduler().SuspendUntil(h.promise().slot, h, std::move(pred));
  }
  void await_resume() const noexcept {}
};
int64_t SecondsToMicros(double seconds);
}  // namespace detail

// --- Awaitables for routines and tasks ---
// The next frame's routines phase.
inline detail::FrameAwaiter<WaitKind::NextFrame> NextFrame() { return {}; }
// Seconds of scaled game time (paused while the time scale is 0).
inline detail::WaitAwaiter Wait(double seconds) { return {WaitKind::Scaled, detail::SecondsToMicros(seconds)}; }
// Seconds of real time, whatever the time scale.
inline detail::WaitAwaiter WaitRealtime(double seconds) { return {WaitKind::Real, detail::SecondsToMicros(seconds)}; }
// Until the predicate holds; checked once per frame. With GCC 12 give it a named lambda
// (`auto done = [...] {...}; co_await WaitUntil(done);`): a capturing lambda written inside
// the co_await expression is destroyed twice by that compiler.
inline detail::UntilAwaiter WaitUntil(std::function<bool()> pred) { return {std::move(pred)}; }
// The end of this frame (after rendering).
inline detail::FrameAwaiter<WaitKind::EndOfFrame> EndOfFrame() { return {}; }
// Milliseconds of real time (tasks).
inline detail::WaitAwaiter Delay(int64_t milliseconds) { return {WaitKind::Real, milliseconds * 1000}; }
// The next frame (tasks).
inline detail::FrameAwaiter<WaitKind::NextFrame> Yield() { return {}; }

}  // namespace rr
