// An editor-wired event: persistent calls authored in data (target object, component type,
// operation, argument) plus listeners added at run time. Invoke runs the persistent calls in
// their order, then the listeners. A call whose target object or component is gone is skipped.
#pragma once

#include "platform/engine/core/Event.hpp"
#include "platform/engine/core/OpArg.hpp"
#include "platform/engine/core/Ref.hpp"

#include <functional>
#include <vector>

namespace rr {

class SceneObject;
class ComponentType;
struct OpInfo;

struct PersistentCall {
  Ref<SceneObject> target;
  const ComponentType* type = nullptr;
  const OpInfo* op = nullptr;
  OpArg arg;
  // When set, the call receives the value the event is invoked with (a slider's value...).
  bool dynamic = false;
};

class SceneEvent {
 public:
  std::vector<PersistentCall> calls;

  // `value` is handed to dynamic calls.
  void Invoke(const OpArg& value = {});

  uint64_t AddListener(std::function<void()> fn) { return listeners_.Add(std::move(fn)); }
  template <class T>
  void AddListener(T* owner, void (T::*method)()) {
    listeners_.Add(owner, method);
  }
  template <class T>
  void RemoveListener(T* owner, void (T::*method)()) {
    listeners_.Remove(owner, method);
  }
  void RemoveListener(uint64_t id) { listeners_.Remove(id); }
  void RemoveAllListeners() { listeners_.Clear(); }
  size_t ListenerCount() const { return listeners_.Count(); }

  // Copies carry the persistent calls only; run-time listeners stay with their event.
  SceneEvent() = default;
  SceneEvent(const SceneEvent& o) : calls(o.calls) {}
  SceneEvent& operator=(const SceneEvent& o) {
    calls = o.calls;
    return *this;
  }

 private:
  Event<> listeners_;
};

}  // namespace rr
