// Multicast events and editor-wired scene events.
#include "Probes.hpp"
#include "platform/engine/core/Event.hpp"
#include "platform/engine/core/SceneEvent.hpp"
#include "platform/engine/core/Statics.hpp"
#include "support/TestWorld.hpp"

#include <gtest/gtest.h>

namespace rr::test {
namespace {

// A global outlives every TestWorld, so the test that uses it must leave it with no handlers, or a
// later raise would call into a world that is gone.
StaticEvent<> g_levelStarted;

TEST(EventTest, HandlersRunInOrderAndSurviveRemovalDuringRaise) {
  TestWorld t;
  Event<int> e;
  std::vector<std::string> log;
  // Declared before the first handler because that lambda captures it by reference. The id is
  // filled in by the second Add, so it is valid by the time Raise runs the lambda.
  uint64_t second = 0;
  e.Add([&](int v) {
    log.push_back("a" + std::to_string(v));
    e.Remove(second);  // removed during the raise: does not run now
    e.Add([&](int w) { log.push_back("late" + std::to_string(w)); });
  });
  second = e.Add([&](int v) { log.push_back("b" + std::to_string(v)); });
  e.Raise(1);
  // "a1" alone shows both rules: the handler removed during the raise is passed over, and the one
  // added during it does not join that raise.
  EXPECT_EQ(log, (std::vector<std::string>{"a1"}));
  Event<> none;
  none.Raise();  // no handlers: nothing happens
}

TEST(EventTest, HandlerOfDestroyedComponentNeverRuns) {
  TestWorld t;
  RegisterProbes();
  Counter* c = t.Create("C")->AddComponent<Counter>();
  g_levelStarted.Add(c, &Counter::Increment);
  g_levelStarted.Raise();
  EXPECT_EQ(c->count, 1);
  EXPECT_TRUE(g_levelStarted.HasHandlers());
  Ref<Counter> ref = c;
  t.world().Destroy(&c->Owner());
  // The checks come after a step, so the test does not demand that the handler is gone the moment
  // Destroy returns.
  t.Step(1);
  EXPECT_FALSE(g_levelStarted.HasHandlers());
  g_levelStarted.Raise();  // would touch freed memory if it ran
  EXPECT_FALSE(ref);
}

TEST(EventTest, RemoveByOwnerAndMethodTakesOneEntry) {
  TestWorld t;
  RegisterProbes();
  Counter* c = t.Create("C")->AddComponent<Counter>();
  Event<> e;
  e.Add(c, &Counter::Increment);
  e.Add(c, &Counter::Increment);
  // Adding the same pair twice makes two entries and one Remove takes one of them, so the raise
  // counts 1, not 0 or 2.
  e.Remove(c, &Counter::Increment);
  e.Raise();
  EXPECT_EQ(c->count, 1);
}

TEST(EventTest, SceneEventFromDataCallsOperationsWithArguments) {
  TestWorld t;
  RegisterProbes();
  ASSERT_TRUE(t.LoadScene(R"({ "objects": [
    { "id": "c", "name": "C", "components": [ { "type": "Counter" } ] },
    { "id": "b", "name": "B", "components": [ { "type": "Counter", "fields": {} } ] } ] })"));
  Counter* c = t.Find("C")->GetComponent<Counter>();
  SceneEvent ev;
  ev.calls.push_back({c->Owner(), TypeRegistry::Instance().Of<Counter>(),
                      TypeRegistry::Instance().Of<Counter>()->FindOp("Add"), OpArg::Int(5)});
  int listener = 0;
  ev.AddListener([&] { ++listener; });
  ev.Invoke();
  EXPECT_EQ(c->count, 5);
  EXPECT_EQ(listener, 1);
}

}  // namespace
}  // namespace rr::test
