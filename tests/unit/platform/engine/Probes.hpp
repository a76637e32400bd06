// Small components for engine tests: Probe writes every hook it gets into a journal as
// "<object>.<hook>"; Counter has a field and operations to call by name.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/time/Clock.hpp"

#include <functional>
#include <string>
#include <vector>

namespace rr::test {

inline std::vector<std::string>& Journal() {
  static std::vector<std::string> j;
  return j;
}

class Probe : public Component {
 public:
  std::function<void(Probe&)> onUpdate;  // optional extra work in Update
  void Note(const char* hook) { Journal().push_back(Owner().Name() + "." + hook); }
  void OnCreate() override { Note("create"); }
  void OnEnable() override { Note("enable"); }
  void OnStart() override { Note("start"); }
  void Update() override {
    Note("update");
    if (onUpdate) onUpdate(*this);
  }
  void FixedUpdate() override { Note("fixed"); }
  void OnDisable() override { Note("disable"); }
  void OnDestroy() override { Note("destroy"); }
  static void Reflect(TypeBuilder<Probe>&) {}
};

// No Update override: never ticked.
class Quiet : public Component {
 public:
  static void Reflect(TypeBuilder<Quiet>&) {}
};

class Counter : public Component {
 public:
  int count = 0;
  float speed = 1.5f;
  std::string label = "start";
  Ref<SceneObject> other;
  void Increment() { ++count; }
  void Add(int n) { count += n; }
  void SetLabel(std::string s) { label = std::move(s); }
  static void Reflect(TypeBuilder<Counter>& t) {
    t.Field("count", &Counter::count)
        .Field("speed", &Counter::speed)
        .Field("label", &Counter::label)
        .Field("other", &Counter::other)
        .Op("Increment", &Counter::Increment)
        .Op("Add", &Counter::Add)
        .Op("SetLabel", &Counter::SetLabel);
  }
};

inline void RegisterProbes() {
  auto& r = TypeRegistry::Instance();
  r.Add<Probe>("Probe");
  r.Add<Quiet>("Quiet");
  r.Add<Counter>("Counter");
}

}  // namespace rr::test
