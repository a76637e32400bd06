// The enabled components of one type, for the few types the renderer and the sound device read every
// frame (cameras, lights, mesh renderers, sky settings, audio sources): each joins in OnEnable and
// leaves in OnDisable, so a frame reads the list instead of walking the scene. Joining and
// leaving take constant time (a swap with the last entry); the list is put back into creation
// order the next time it is read after a change, so "the first camera" and "the first light"
// mean what a walk of the scene in creation order would give.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace rr {

// Held by each listed component: its place in the list and its creation order.
struct LiveHook {
  LiveHook() : serial(++next) {}
  uint64_t serial;
  size_t slot = kNone;
  static constexpr size_t kNone = SIZE_MAX;
  static inline std::atomic<uint64_t> next{0};  // a scene may be built off the main thread
};

// T holds a LiveHook named `liveHook_` (LiveList<T> a friend of T).
template <class T>
class LiveList {
 public:
  static void Add(T* c) {
    State& s = S();
    if (c->liveHook_.slot != LiveHook::kNone) return;
    c->liveHook_.slot = s.items.size();
    s.sorted = s.items.empty() || (s.sorted && s.items.back()->liveHook_.serial < c->liveHook_.serial);
    s.items.push_back(c);
  }
  static void Remove(T* c) {
    State& s = S();
    const size_t at = c->liveHook_.slot;
    if (at == LiveHook::kNone || at >= s.items.size() || s.items[at] != c) return;
    if (at + 1 != s.items.size()) {
      s.items[at] = s.items.back();
      s.items[at]->liveHook_.slot = at;
      s.sorted = false;
    }
    s.items.pop_back();
    c->liveHook_.slot = LiveHook::kNone;
  }
  // In creation order.
  static const std::vector<T*>& Items() {
    State& s = S();
    if (!s.sorted) {
      std::sort(s.items.begin(), s.items.end(),
                [](const T* a, const T* b) { return a->liveHook_.serial < b->liveHook_.serial; });
      for (size_t i = 0; i < s.items.size(); ++i) s.items[i]->liveHook_.slot = i;
      s.sorted = true;
    }
    return s.items;
  }

 private:
  struct State {
    std::vector<T*> items;
    bool sorted = true;
  };
  // Never destroyed: a World that outlives main() still lets its components leave.
  static State& S() {
    static State* s = new State;
    return *s;
  }
};

}  // namespace rr
