// The two operations every component type answers, so that scene events can switch a
// component, or the object it sits on, on and off.
#include "platform/engine/core/SceneEvent.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "support/TestWorld.hpp"

#include <gtest/gtest.h>

namespace rr::test {
namespace {

class Trigger : public Component {
 public:
  SceneEvent onFire;
  void Fire() { onFire.Invoke(); }
  static void Reflect(TypeBuilder<Trigger>& t) { t.Field("onFire", &Trigger::onFire).Op("Fire", &Trigger::Fire); }
};

TEST(BuiltInOpsTest, SceneEventsSwitchComponentsAndObjects) {
  TypeRegistry::Instance().Add<Trigger>("Trigger");
  TestWorld t;
  std::vector<std::string> errors;
  ASSERT_TRUE(t.LoadScene(R"({ "objects": [
    { "id": "a", "name": "A", "components": [ { "type": "Trigger", "fields": { "onFire": [
      { "target": "b", "type": "Trigger", "call": "SetObjectActive", "arg": false },
      { "target": "c", "type": "Trigger", "call": "SetEnabled", "arg": false } ] } } ] },
    { "id": "b", "name": "B", "components": [ { "type": "Trigger" } ] },
    { "id": "c", "name": "C", "components": [ { "type": "Trigger" } ] } ] })",
                          &errors))
      << (errors.empty() ? "" : errors[0]);
  SceneObject* b = t.Find("B");
  Trigger* c = t.Find("C")->GetComponent<Trigger>();
  t.Find("A")->GetComponent<Trigger>()->Fire();
  EXPECT_FALSE(b->ActiveSelf());
  EXPECT_FALSE(c->Enabled());
  EXPECT_TRUE(c->Owner().ActiveSelf()) << "only the component";
  // And back on, by name as a script or a scheduled call would.
  EXPECT_TRUE(t.world().Call(*c, "SetEnabled", OpArg::Bool(true)));
  EXPECT_TRUE(c->Enabled());
  EXPECT_TRUE(t.world().Call(*c, "SetObjectActive", OpArg::Bool(false)));
  EXPECT_FALSE(c->Owner().ActiveSelf());
}

}  // namespace
}  // namespace rr::test
