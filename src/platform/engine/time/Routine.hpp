// A timed routine: a coroutine owned by a component (Component::StartRoutine). Its body runs
// at once up to its first wait. Awaiting another Routine inside one runs it as a sub-step and
// continues when it ends.
#pragma once

#include "platform/engine/core/SmallPool.hpp"
#include "platform/engine/time/RoutineScheduler.hpp"

#include <coroutine>
#include <utility>

namespace rr {

class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle h) noexcept;
    void await_resume() const noexcept {}
  };

  struct promise_type : PromiseBase {
    std::coroutine_handle<> parent;
    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() const noexcept { return {}; }
    FinalAwaiter final_suspend() const noexcept { return {}; }
    void return_void() const noexcept {}
    void unhandled_exception() const;
    static void* operator new(std::size_t n) { return SmallPool::Allocate(n); }
    static void operator delete(void* p, std::size_t n) noexcept { SmallPool::Free(p, n); }
  };

  Routine() = default;
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  ~Routine() {
    if (h_) h_.destroy();
  }

  // Hands the frame over (to the scheduler).
  Handle Release() { return std::exchange(h_, {}); }

  struct ChildAwaiter {
    Handle child;
    bool await_ready() const noexcept { return !child || child.done(); }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) {
      child.promise().slot = parent.promise().slot;
      child.promise().parent = parent;
      CurrentScheduler().SetLeaf(parent.promise().slot, child);
      return child;
    }
    void await_resume() const noexcept {}
  };
  ChildAwaiter operator co_await() & { return {h_}; }
  ChildAwaiter operator co_await() && { return {h_}; }

 private:
  explicit Routine(Handle h) : h_(h) {}
  Handle h_{};
};

}  // namespace rr
