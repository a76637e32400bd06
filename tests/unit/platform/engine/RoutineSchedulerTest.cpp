// Routines and tasks on the virtual clock: one rule for "a wait is over" (elapsed >= duration).
#include "Probes.hpp"
#include "platform/engine/time/Routine.hpp"
#include "platform/engine/time/Task.hpp"
#include "support/TestWorld.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace rr::test {
namespace {

class RoutineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterProbes();
    owner = t.Create("Owner")->AddComponent<Counter>();
  }
  TestWorld t;
  Counter* owner = nullptr;
};

Routine WaitThenMark(double seconds, bool scaled, uint64_t& endFrame, std::vector<std::string>& log) {
  log.push_back("begin");
  if (scaled) co_await Wait(seconds);
  else co_await WaitRealtime(seconds);
  endFrame = Clock::FrameCount();
  log.push_back("end");
}

TEST_F(RoutineTest, StartRunsToTheFirstWaitAndOneSecondEndsOnTheFiftiethFrame) {
  t.Step(1);  // start from frame 1 inside the loop's clock
  uint64_t startFrame = Clock::FrameCount();
  uint64_t endFrame = 0;
  std::vector<std::string> log;
  owner->StartRoutine(WaitThenMark(1.0, true, endFrame, log));
  EXPECT_EQ(log, (std::vector<std::string>{"begin"}));  // ran at once, up to the wait
  t.Step(49);
  EXPECT_EQ(endFrame, 0u);
  t.Step(1);
  EXPECT_EQ(endFrame, startFrame + 50);
}

TEST_F(RoutineTest, ScaledWaitHoldsAtTimeScaleZeroWhileRealtimeWaitEnds) {
  uint64_t scaledEnd = 0, realEnd = 0;
  std::vector<std::string> a, b;
  owner->StartRoutine(WaitThenMark(0.5, true, scaledEnd, a));
  owner->StartRoutine(WaitThenMark(0.5, false, realEnd, b));
  Clock::SetScale(0);
  t.Advance(2.0);
  EXPECT_EQ(scaledEnd, 0u);
  EXPECT_NE(realEnd, 0u);
  Clock::SetScale(1);
  t.Advance(0.5);
  EXPECT_NE(scaledEnd, 0u);
}

Routine Child(std::vector<std::string>& log) {
  log.push_back("child begin");
  co_await NextFrame();
  log.push_back("child end");
}

Routine Parent(std::vector<std::string>& log) {
  log.push_back("parent begin");
  co_await Child(log);
  log.push_back("parent after child");
  co_await EndOfFrame();
  log.push_back("parent end of frame");
}

TEST_F(RoutineTest, AwaitingAnotherRoutineContinuesWhenItEnds) {
  std::vector<std::string> log;
  owner->StartRoutine(Parent(log));
  EXPECT_EQ(log, (std::vector<std::string>{"parent begin", "child begin"}));
  t.Step(1);
  EXPECT_EQ(log, (std::vector<std::string>{"parent begin", "child begin", "child end", "parent after child",
                                           "parent end of frame"}));
}

Routine Forever(int& ticks) {
  for (;;) {
    ++ticks;
    co_await NextFrame();
  }
}

TEST_F(RoutineTest, DeactivationAndStopEndRoutinesButDisablingDoesNot) {
  int a = 0, b = 0;
  RoutineId ra = owner->StartRoutine(Forever(a));
  owner->StartRoutine(Forever(b));
  t.Step(2);
  EXPECT_EQ(a, 3);
  owner->SetEnabled(false);  // a disabled component keeps its routines
  t.Step(1);
  EXPECT_EQ(a, 4);
  owner->StopRoutine(ra);
  EXPECT_FALSE(owner->IsRoutineRunning(ra));
  t.Step(1);
  EXPECT_EQ(a, 4);
  EXPECT_EQ(b, 5);
  owner->Owner().SetActive(false);
  t.Step(3);
  EXPECT_EQ(b, 5);
  EXPECT_EQ(t.world().Routines().Count(), 0u);
}

// Counts each step of its body: 1 when it ran up to its wait, 2 after one frame.
Routine CountSteps(int& steps) {
  ++steps;
  co_await NextFrame();
  ++steps;
}

// A routine on an object that is not active never starts: not at the call, not when the
// object becomes active later. Each case builds the owner and then makes it active.
TEST_F(RoutineTest, RoutineOnAnObjectThatIsNotActiveNeverStarts) {
  struct Case {
    const char* name;
    std::function<Counter*(World&)> make;
    std::function<void(World&, Counter&)> activate;
  };
  const Case cases[] = {
      {"inactive object",
       [](World& w) {
         SceneObject* o = w.CreateObject("Hidden");
         o->SetActive(false);
         return o->AddComponent<Counter>();
       },
       [](World&, Counter& c) { c.Owner().SetActive(true); }},
      {"active object under an inactive parent",
       [](World& w) {
         SceneObject* parent = w.CreateObject("Parent");
         parent->SetActive(false);
         return w.CreateObject("Child", parent)->AddComponent<Counter>();
       },
       [](World&, Counter& c) { c.Owner().Parent()->SetActive(true); }},
      {"object not yet in the scene", [](World& w) { return w.NewDetachedObject("Detached")->AddComponent<Counter>(); },
       [](World& w, Counter& c) { w.AttachToScene(&c.Owner(), nullptr); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Counter* target = c.make(t.world());
    int steps = 0;
    t.log().Clear();
    RoutineId id = target->StartRoutine(CountSteps(steps));
    EXPECT_FALSE(id);
    EXPECT_EQ(steps, 0);
    EXPECT_EQ(t.log().CountPrefix("Counter on "), 1);
    c.activate(t.world(), *target);
    ASSERT_TRUE(target->Owner().ActiveInHierarchy());
    t.Step(2);
    EXPECT_EQ(steps, 0);
    EXPECT_EQ(t.world().Routines().Count(), 0u);
    // Once active, the same component starts routines as usual.
    EXPECT_TRUE(target->StartRoutine(CountSteps(steps)));
    t.Step(1);
    EXPECT_EQ(steps, 2);
  }
}

// Started from OnDisable while its object is being switched off: the object is already
// inactive, so the routine does not run even up to its first wait.
class StartsOnDisable : public Component {
 public:
  int steps = 0;
  RoutineId id{1};
  void OnDisable() override { id = StartRoutine(CountSteps(steps)); }
  static void Reflect(TypeBuilder<StartsOnDisable>&) {}
};

TEST_F(RoutineTest, RoutineStartedWhileTheObjectIsSwitchedOffDoesNotRun) {
  TypeRegistry::Instance().Add<StartsOnDisable>("StartsOnDisable");
  auto* c = t.Create("Panel")->AddComponent<StartsOnDisable>();
  c->Owner().SetActive(false);
  EXPECT_FALSE(c->id);
  EXPECT_EQ(c->steps, 0);
  c->Owner().SetActive(true);
  t.Step(2);
  EXPECT_EQ(c->steps, 0);
  EXPECT_EQ(t.world().Routines().Count(), 0u);
}

// Deactivated while running: it stops, and activation does not bring it back.
TEST_F(RoutineTest, DeactivatedWhileRunningStaysStoppedAfterReactivation) {
  int steps = 0;
  RoutineId id = owner->StartRoutine(CountSteps(steps));
  ASSERT_TRUE(owner->IsRoutineRunning(id));
  owner->Owner().SetActive(false);
  EXPECT_FALSE(owner->IsRoutineRunning(id));
  owner->Owner().SetActive(true);
  t.Step(2);
  EXPECT_EQ(steps, 1);
  EXPECT_EQ(t.world().Routines().Count(), 0u);
}

Routine StopsItself(Counter& self, RoutineId& me, int& after) {
  co_await NextFrame();
  self.StopRoutine(me);
  ++after;  // the body runs on to its next wait
  co_await NextFrame();
  ++after;
}

TEST_F(RoutineTest, RoutineStoppingItselfEndsAtItsNextWait) {
  RoutineId id;
  int after = 0;
  id = owner->StartRoutine(StopsItself(*owner, id, after));
  t.Step(3);
  EXPECT_EQ(after, 1);
  EXPECT_EQ(t.world().Routines().Count(), 0u);
}

Routine ZeroWaits(int& n) {
  for (;;) {
    ++n;
    co_await Wait(0);
  }
}

TEST_F(RoutineTest, ZeroWaitYieldsToTheNextFrame) {
  int n = 0;
  owner->StartRoutine(ZeroWaits(n));
  t.Step(3);
  EXPECT_EQ(n, 4);
}

Task Pinger(std::vector<int64_t>& times) {
  co_await Delay(100);
  times.push_back(Clock::RealMicros());
  co_await Yield();
  times.push_back(Clock::RealMicros());
}

TEST_F(RoutineTest, TaskWaitsRealTimeAndOutlivesItsStarter) {
  std::vector<int64_t> times;
  Pinger(times);
  t.world().Destroy(&owner->Owner());
  Clock::SetScale(0);
  t.Advance(0.2);
  ASSERT_EQ(times.size(), 2u);
  EXPECT_EQ(times[0], 100000);  // the first 20 ms frame at or past 100 ms
  EXPECT_EQ(times[1], 120000);
}

}  // namespace
}  // namespace rr::test
