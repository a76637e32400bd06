// The game's static values (the selected level, the banner flag, counters) survive scene
// loads for the whole run. Tests reset them between cases through this one registry: declare
// such a value as Resettable<T> (or a static event as StaticEvent<...>) and it registers itself.
#pragma once

#include "platform/engine/core/Event.hpp"

#include <functional>
#include <utility>

namespace rr {

class StaticRegistry {
 public:
  static void Add(std::function<void()> reset);
  static void ResetAll();
};

template <class T>
class Resettable {
 public:
  Resettable() : Resettable(T{}) {}
  Resettable(T initial) : value_(initial), initial_(std::move(initial)) {
    StaticRegistry::Add([this] { value_ = initial_; });
  }
  Resettable(const Resettable&) = delete;

  Resettable& operator=(const T& v) {
    value_ = v;
    return *this;
  }
  operator const T&() const { return value_; }
  T& Get() { return value_; }
  const T& Get() const { return value_; }
  T& operator*() { return value_; }
  auto operator->() { return &value_; }

  template <class U>
  Resettable& operator+=(const U& v) {
    value_ += v;
    return *this;
  }
  template <class U>
  Resettable& operator-=(const U& v) {
    value_ -= v;
    return *this;
  }
  Resettable& operator++() {
    ++value_;
    return *this;
  }
  Resettable& operator--() {
    --value_;
    return *this;
  }

 private:
  T value_;
  T initial_;
};

template <class... A>
class StaticEvent : public Event<A...> {
 public:
  StaticEvent() {
    StaticRegistry::Add([this] { this->Clear(); });
  }
};

}  // namespace rr
