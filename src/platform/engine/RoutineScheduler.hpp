// Runs routines and tasks: C++20 coroutines resumed on the main thread.
//
// A routine is owned by a component and stopped when that component's object is deactivated
// or destroyed; a task belongs to nobody and tests its own references after each wait. Both
// wait through the same awaitables and the same rule: a wait is over when the elapsed time is
// at least its duration, checked once per frame in the routines phase (end-of-frame waits in
// the end-of-frame phase). A coroutine resumes at most once per pass, so a zero wait yields.
#pragma once

#include "platform/engine/Ref.hpp"

#include <coroutine>
#include <cstdint>
#include <functional>
#include <vector>

namespace rr {

struct ClockState;
class Component;

enum class WaitKind : uint8_t { Ready, NextFrame, Scaled, Real, Until, EndOfFrame };

struct PromiseBase {
  uint32_t slot = UINT32_MAX;
};

class RoutineScheduler {
 public:
  explicit RoutineScheduler(const ClockState& clock) : clock_(clock) {}
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;

  // Takes ownership of a routine's frame and runs it up to its first wait.
  uint64_t StartOwned(Component& owner, std::coroutine_handle<> top, PromiseBase& promise);
  uint32_t RegisterTask(std::coroutine_handle<> top);
  void ReleaseTask(uint32_t slot);

  void Suspend(uint32_t slot, std::coroutine_handle<> leaf, WaitKind kind, int64_t durationUs);
  void SuspendUntil(uint32_t slot, std::coroutine_handle<> leaf, std::function<bool()> pred);
  void SetLeaf(uint32_t slot, std::coroutine_handle<> leaf);

  void Stop(uint64_t id);
  void StopAllOf(Component& owner);
  bool IsRunning(uint64_t id) const;

  // The routines phase and the end-of-frame phase of the frame loop.
  void RunDue();
  void RunEndOfFrame();
  // Destroys every coroutine frame (the world is going away).
  void Clear();
  size_t Count() const { return live_; }

 private:
  struct Entry {
    std::coroutine_handle<> top, leaf;
    Component* owner = nullptr;  // valid while the entry lives: the owner stops its routines before it goes
    uint64_t id = 0;             // 0: free slot
    int64_t untilUs = 0;
    uint64_t suspendFrame = 0;
    uint64_t suspendPass = 0;
    WaitKind kind = WaitKind::Ready;
    bool isTask = false;
    bool running = false;
    bool stopRequested = false;
  };
  uint32_t Alloc();
  void Resume(uint32_t slot);
  void Finish(uint32_t slot);
  void RunPass(bool endOfFrame);

  const ClockState& clock_;
  std::vector<Entry> entries_;
  std::vector<std::function<bool()>> preds_;  // by slot, for WaitUntil
  std::vector<uint32_t> free_;
  uint64_t serial_ = 0;
  uint64_t pass_ = 1;
  size_t live_ = 0;
  bool clearing_ = false;
};

// The scheduler of the current world.
RoutineScheduler& CurrentScheduler();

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
inline detail::WaitAwaiter NextFrame() { return {WaitKind::NextFrame, 0}; }
// Seconds of scaled game time (paused while the time scale is 0).
inline detail::WaitAwaiter Wait(double seconds) { return {WaitKind::Scaled, detail::SecondsToMicros(seconds)}; }
// Seconds of real time, whatever the time scale.
inline detail::WaitAwaiter WaitRealtime(double seconds) { return {WaitKind::Real, detail::SecondsToMicros(seconds)}; }
// Until the predicate holds; checked once per frame.
inline detail::UntilAwaiter WaitUntil(std::function<bool()> pred) { return {std::move(pred)}; }
// The end of this frame (after rendering).
inline detail::WaitAwaiter EndOfFrame() { return {WaitKind::EndOfFrame, 0}; }
// Milliseconds of real time (tasks).
inline detail::WaitAwaiter Delay(int64_t milliseconds) { return {WaitKind::Real, milliseconds * 1000}; }
// The next frame (tasks).
inline detail::WaitAwaiter Yield() { return {WaitKind::NextFrame, 0}; }

}  // namespace rr
