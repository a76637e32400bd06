// Generational handles to scene objects and components.
//
// Every SceneObject and Component owns a slot in one process-wide table. A handle is the slot
// index plus the slot's generation at the time; destroying the object bumps the generation, so
// every handle that pointed at it reads null from then on ("test the reference first" keeps
// working after a destroy, and a task that resumes after a wait can tell). Zero is the null
// handle. Game code keeps `Ref<T>` across frames, never raw pointers.
#pragma once

#include "platform/engine/core/SmallPool.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <vector>

namespace rr {

class Object;

struct Handle {
  uint32_t index = 0;
  uint32_t generation = 0;
  constexpr bool IsNull() const { return generation == 0; }
  constexpr bool operator==(const Handle&) const = default;
  constexpr bool operator<(const Handle& o) const {
    return index != o.index ? index < o.index : generation < o.generation;
  }
};

// The slot table. Only the World creates and frees slots.
class ObjectTable {
 public:
  static Object* Resolve(Handle h) {
    auto& s = Slots();
    if (h.index >= s.size()) return nullptr;
    const Slot& slot = s[h.index];
    return slot.generation == h.generation ? slot.object : nullptr;
  }
  static Handle Allocate(Object* object);
  static void Free(Handle h);
  // Number of live slots (tests check that nothing leaks).
  static size_t LiveCount();

 private:
  struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
  };
  static std::vector<Slot>& Slots();
  static std::vector<uint32_t>& FreeList();
};

// The common base of SceneObject and Component: identity and liveness.
class Object {
 public:
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() = default;

  Handle GetHandle() const { return handle_; }
  // True from creation until the destroy actually happens (end of frame).
  bool IsAlive() const { return ObjectTable::Resolve(handle_) == this; }
  // True once Destroy was requested, before it takes effect.
  bool IsDestroyPending() const { return destroyPending_; }

  // Objects and components come from the small-block pool, so the ones made together (a
  // scene's worth) sit together and the per-frame passes over them stay in cache.
  static void* operator new(std::size_t n) { return SmallPool::Allocate(n); }
  static void operator delete(void* p, std::size_t n) noexcept { SmallPool::Free(p, n); }

 private:
  friend class World;
  friend class SceneObject;
  Handle handle_{};
  bool destroyPending_ = false;
};

template <class T>
class Ref {
 public:
  constexpr Ref() = default;
  constexpr Ref(std::nullptr_t) {}
  Ref(T* p) : h_(p ? static_cast<const Object*>(p)->GetHandle() : Handle{}) {}
  Ref(T& p) : h_(static_cast<const Object&>(p).GetHandle()) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) : h_(o.GetHandle()) {}

  static Ref FromHandle(Handle h) {
    Ref r;
    r.h_ = h;
    return r;
  }

  T* Get() const {
    Object* o = ObjectTable::Resolve(h_);
    if constexpr (std::is_same_v<T, Object>) return o;
    else return o ? static_cast<T*>(o) : nullptr;
  }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool IsNull() const { return Get() == nullptr; }
  Handle GetHandle() const { return h_; }
  void Reset() { h_ = {}; }

  // Checked downcast: null when the object is not a U.
  template <class U>
  Ref<U> As() const {
    T* p = Get();
    return Ref<U>(p ? dynamic_cast<U*>(p) : nullptr);
  }

  friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }
  friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

 private:
  Handle h_{};
};

}  // namespace rr

template <class T>
struct std::hash<rr::Ref<T>> {
  size_t operator()(const rr::Ref<T>& r) const noexcept {
    return std::hash<uint64_t>()((uint64_t(r.GetHandle().index) << 32) | r.GetHandle().generation);
  }
};
