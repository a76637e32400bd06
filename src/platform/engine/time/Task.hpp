// An asynchronous task: a coroutine that belongs to no component. It starts at once, waits with
// Delay (real milliseconds) or Yield (next frame), resumes on the main thread, and outlives
// scene changes; after each wait it must test the references it uses. Awaiting a Task waits
// until it has finished.
#pragma once

#include "platform/engine/core/SmallPool.hpp"
#include "platform/engine/time/RoutineScheduler.hpp"

#include <coroutine>
#include <memory>

namespace rr {

class Task {
 public:
  struct State {
    bool done = false;
  };
  struct promise_type : PromiseBase {
    std::shared_ptr<State> state = std::make_shared<State>();
    Task get_return_object();
    std::suspend_never initial_suspend() const noexcept { return {}; }
    std::suspend_never final_suspend() const noexcept { return {}; }
    void return_void() const noexcept { state->done = true; }
    void unhandled_exception() const;
    ~promise_type();
    static void* operator new(std::size_t n) { return SmallPool::Allocate(n); }
    static void operator delete(void* p, std::size_t n) noexcept { SmallPool::Free(p, n); }
  };

  Task() = default;
  bool IsDone() const { return !state_ || state_->done; }

  detail::UntilAwaiter operator co_await() const {
    auto s = state_;
    return {[s] { return !s || s->done; }};
  }

 private:
  explicit Task(std::shared_ptr<State> s) : state_(std::move(s)) {}
  std::shared_ptr<State> state_;
};

}  // namespace rr
