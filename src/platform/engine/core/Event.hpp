// A multicast event: handlers are added and removed at any time and run in the order they were
// added. Raising with no handlers does nothing. A handler bound to a component (or object)
// never runs after that component is destroyed; such handlers are dropped on the next raise.
// Handlers added while the event is being raised run from the next raise on; handlers removed
// while it is being raised do not run.
#pragma once

#include "platform/engine/core/Ref.hpp"

#include <array>
#include <cstring>
#include <functional>
#include <type_traits>
#include <vector>

namespace rr {

template <class... A>
class Event {
 public:
  using Fn = std::function<void(A...)>;

  // Returns an id for Remove(id).
  uint64_t Add(Fn fn) { return Insert(std::move(fn), Handle{}, false, {}); }

  // Bound to `owner`: skipped once it is destroyed; removable by (owner, method).
  template <class T>
  uint64_t Add(T* owner, void (T::*method)(A...)) {
    Handle h = static_cast<const Object*>(owner)->GetHandle();
    return Insert(
        [h, method](A... a) {
          if (auto* o = static_cast<T*>(ObjectTable::Resolve(h))) (o->*method)(a...);
        },
        h, true, KeyOf(method));
  }

  // Bound to `owner` with any callable: skipped once the owner is destroyed.
  uint64_t AddBound(const Object* owner, Fn fn) { return Insert(std::move(fn), owner->GetHandle(), true, {}); }

  template <class T>
  void Remove(T* owner, void (T::*method)(A...)) {
    Handle h = static_cast<const Object*>(owner)->GetHandle();
    auto key = KeyOf(method);
    for (auto& e : entries_)
      if (e.fn && e.bound && e.owner == h && e.hasKey && e.key == key) {
        Erase(e);
        return;  // one entry per Remove, like adding twice needs removing twice
      }
  }

  void Remove(uint64_t id) {
    for (auto& e : entries_)
      if (e.fn && e.id == id) {
        Erase(e);
        return;
      }
  }

  // Removes every handler bound to `owner`.
  void RemoveAllOf(const Object* owner) {
    Handle h = owner->GetHandle();
    for (auto& e : entries_)
      if (e.fn && e.bound && e.owner == h) Erase(e);
  }

  void Clear() {
    for (auto& e : entries_) Erase(e);
  }

  // True when at least one handler would run.
  bool HasHandlers() const {
    for (const auto& e : entries_)
      if (e.fn && (!e.bound || ObjectTable::Resolve(e.owner))) return true;
    return false;
  }
  size_t Count() const {
    size_t n = 0;
    for (const auto& e : entries_)
      if (e.fn && (!e.bound || ObjectTable::Resolve(e.owner))) ++n;
    return n;
  }

  void Raise(A... args) {
    ++raising_;
    const size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
      // Copy the callable: a handler may remove itself (and so clear entries_[i].fn).
      if (!entries_[i].fn) continue;
      if (entries_[i].bound && !ObjectTable::Resolve(entries_[i].owner)) {
        entries_[i].fn = nullptr;
        dirty_ = true;
        continue;
      }
      Fn fn = entries_[i].fn;
      fn(args...);
    }
    if (--raising_ == 0 && dirty_) Compact();
  }

  Event() = default;
  // Copies carry no handlers: handlers belong to the event they were added to.
  Event(const Event&) {}
  Event& operator=(const Event&) { return *this; }

 private:
  using Key = std::array<unsigned char, 16>;
  struct Entry {
    uint64_t id = 0;
    Fn fn;
    Handle owner{};
    bool bound = false;
    bool hasKey = false;
    Key key{};
  };

  template <class M>
  static Key KeyOf(M method) {
    static_assert(sizeof(M) <= sizeof(Key));
    Key k{};
    std::memcpy(k.data(), &method, sizeof(M));
    return k;
  }

  uint64_t Insert(Fn fn, Handle owner, bool bound, Key key) {
    Entry e;
    e.id = ++nextId_;
    e.fn = std::move(fn);
    e.owner = owner;
    e.bound = bound;
    e.hasKey = key != Key{};
    e.key = key;
    entries_.push_back(std::move(e));
    return entries_.back().id;
  }
  void Erase(Entry& e) {
    e.fn = nullptr;
    dirty_ = true;
    if (raising_ == 0) Compact();
  }
  void Compact() {
    std::erase_if(entries_, [](const Entry& e) { return !e.fn; });
    dirty_ = false;
  }

  std::vector<Entry> entries_;
  uint64_t nextId_ = 0;
  int raising_ = 0;
  bool dirty_ = false;
};

}  // namespace rr
