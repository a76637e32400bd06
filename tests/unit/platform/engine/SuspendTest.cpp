// The world's suspended state (nesting reasons, what its frames run) and errors that escape game
// code: logged as "Unhandled error in <where>: <what>", and the frame goes on.
#include "platform/engine/core/SceneEvent.hpp"
#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/core/World.hpp"
#include "platform/engine/time/Clock.hpp"
#include "platform/engine/time/Routine.hpp"
#include "support/TestWorld.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace rr {
namespace {

// Counts what the world runs on it and throws on request, so the tests can step frames and compare
// counters, suspend notifications and log entries before and after. One test holds two suspend
// reasons at once and releases them in turn. The other lets errors escape from a hook, a scheduled
// call, a direct call and a wired event, and checks that later work still runs. Reflect registers
// Tick and Boom so they can be reached by name.
class Watcher : public Component {
 public:
  std::vector<bool> suspends;
  int updates = 0, scheduled = 0, routineSteps = 0;
  bool throwOnStart = false, throwOnUpdate = false;
  void OnStart() override {
    if (throwOnStart) throw std::runtime_error("start failed");
  }
  void Update() override {
    ++updates;
    if (throwOnUpdate) throw std::runtime_error("update failed");
  }
  void OnSuspend(bool s) override { suspends.push_back(s); }
  void Tick() { ++scheduled; }
  void Boom() { throw std::runtime_error("boom"); }
  // Waits on real time, which keeps moving during a suspension. A count of 0 after 2 suspended
  // seconds therefore shows that routines are held, not that their clock stopped.
  Routine Count() {
    for (;;) {
      co_await WaitRealtime(0.1);
      ++routineSteps;
    }
  }
  static void Reflect(TypeBuilder<Watcher>& t) { t.Op("Tick", &Watcher::Tick).Op("Boom", &Watcher::Boom); }
};

struct SuspendTest : ::testing::Test {
  // Runs after t is constructed and before the test body adds a Watcher.
  SuspendTest() { TypeRegistry::Instance().Add<Watcher>("Watcher"); }
  test::TestWorld t;
};

TEST_F(SuspendTest, NestedReasonsSuspendOnceAndResumeAfterTheLastWithGameTimeStopped) {
  Watcher* w = t.Create("W")->AddComponent<Watcher>();
  t.Step(1);
  w->StartRoutine(w->Count());
  w->Schedule("Tick", 0.5f);
  t.world().Suspend("ad", true);
  t.world().Suspend("background", true);
  const double game = Clock::GameTime(), real = Clock::RealTime();
  const int updates = w->updates;
  t.Advance(2);
  EXPECT_EQ(w->updates, updates) << "no updates while suspended";
  EXPECT_EQ(w->scheduled, 0);
  EXPECT_EQ(w->routineSteps, 0);
  EXPECT_DOUBLE_EQ(Clock::GameTime(), game);
  EXPECT_NEAR(Clock::RealTime(), real + 2, 1e-9);
  t.world().Suspend("ad", false);
  EXPECT_TRUE(t.world().Suspended()) << "the background still holds";
  t.world().Suspend("background", false);
  EXPECT_FALSE(t.world().Suspended());
  // Two suspends and two resumes give one true and one false: only the first reason and the last
  // release notify.
  EXPECT_THAT(w->suspends, ::testing::ElementsAre(true, false));
  // Tick was due after 0.5 s of game time and the suspended 2 s did not count, so it fires within
  // these 0.6 s.
  t.Advance(0.6);
  EXPECT_EQ(w->scheduled, 1) << "scheduled calls wait for game time";
  EXPECT_GT(w->updates, updates);
  // A reason that is not held changes nothing.
  t.world().Suspend("ad", false);
  EXPECT_THAT(w->suspends, ::testing::ElementsAre(true, false));
}

TEST_F(SuspendTest, AnErrorEscapingAHookAScheduledCallAWiredEventOrACallIsLoggedAndTheFrameGoesOn) {
  Watcher* bad = t.Create("Bad")->AddComponent<Watcher>();
  bad->throwOnStart = true;
  Watcher* good = t.Create("Good")->AddComponent<Watcher>();
  t.Step(2);
  // Two frames but one entry: a start that threw is not tried again.
  EXPECT_EQ(t.log().Count("Unhandled error in Watcher.OnStart: start failed"), 1);
  EXPECT_GT(good->updates, 0);
  bad->throwOnUpdate = true;
  const int before = good->updates;
  t.Step(2);
  // A throwing update is called again next frame, hence one entry for each of the two frames.
  EXPECT_EQ(t.log().Count("Unhandled error in Watcher.Update: update failed"), 2);
  EXPECT_EQ(good->updates, before + 2) << "the others' updates go on";

  good->Schedule("Boom", 0.1f);
  good->Schedule("Tick", 0.1f);
  t.Advance(0.2);
  EXPECT_EQ(t.log().Count("Unhandled error in Watcher.Boom (scheduled): boom"), 1);
  EXPECT_EQ(good->scheduled, 1);

  // The result is true although Boom throws; the error goes to the log, not to the caller.
  EXPECT_TRUE(t.world().Call(*good, "Boom"));
  EXPECT_EQ(t.log().Count("Unhandled error in Watcher.Boom: boom"), 1);

  SceneEvent event;
  PersistentCall call;
  call.target = &good->Owner();
  call.type = &good->Type();
  call.op = good->Type().FindOp("Boom");
  // push_back copies the call, so changing op below leaves this entry on Boom.
  event.calls.push_back(call);
  call.op = good->Type().FindOp("Tick");
  event.calls.push_back(call);
  event.Invoke({});
  EXPECT_EQ(t.log().Count("Unhandled error in Watcher.Boom (event): boom"), 1);
  // The scheduled Tick above already made this 1.
  EXPECT_EQ(good->scheduled, 2) << "the next call of the event still runs";
}

}  // namespace
}  // namespace rr
