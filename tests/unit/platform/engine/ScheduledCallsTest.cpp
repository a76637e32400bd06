// Scheduled calls by operation name, on scaled time.
#include "Probes.hpp"
#include "platform/engine/time/ScheduledCalls.hpp"
#include "support/TestWorld.hpp"

#include <gtest/gtest.h>

namespace rr::test {
namespace {

// Schedules a Counter's operations by name and watches its count while the test moves the clock.
// Frames last 20 ms, so the delays and the time moved are chosen to fall just before or just after
// a frame. Calls follow scaled time and survive disabling the component, but go away with its
// object.
class ScheduledTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterProbes();
    c = t.Create("C")->AddComponent<Counter>();
  }
  TestWorld t;
  Counter* c = nullptr;
};

TEST_F(ScheduledTest, RunsOnceAtItsTime) {
  c->Schedule("Increment", 0.5f);
  EXPECT_TRUE(c->IsScheduled("Increment"));
  // 24 frames make 0.48 s, one short of the delay; the next step reaches 0.50 s.
  t.Advance(0.48);
  EXPECT_EQ(c->count, 0);
  t.Step(1);
  EXPECT_EQ(c->count, 1);
  EXPECT_FALSE(c->IsScheduled("Increment"));
  t.Advance(2);
  EXPECT_EQ(c->count, 1);
}

TEST_F(ScheduledTest, DuplicatesAreIndependentAndCancelRemovesAll) {
  c->Schedule("Increment", 0.2f);
  c->Schedule("Increment", 0.4f);
  t.Advance(0.5);
  EXPECT_EQ(c->count, 2);
  c->Schedule("Increment", 0.2f);
  c->Schedule("Increment", 0.3f);
  c->CancelScheduled("Increment");
  t.Advance(1);
  EXPECT_EQ(c->count, 2);
}

TEST_F(ScheduledTest, FollowsTimeScaleRunsWhileDisabledAndNeverAfterDestroy) {
  c->Schedule("Increment", 0.1f);
  Clock::SetScale(0);
  t.Advance(1);
  EXPECT_EQ(c->count, 0);
  Clock::SetScale(1);
  c->SetEnabled(false);
  t.Advance(0.2);
  EXPECT_EQ(c->count, 1);  // disabling does not cancel

  // The Ref turns false once the object is gone; the raw pointer c would dangle, so it is not used
  // after Destroy.
  Ref<Counter> ref = c;
  c->Schedule("Increment", 0.1f);
  t.world().Destroy(&c->Owner());
  t.Step(1);
  t.Advance(1);
  EXPECT_FALSE(ref);
  EXPECT_EQ(t.world().Scheduled().Count(), 0u);
}

TEST_F(ScheduledTest, UnknownOperationIsLoggedNotCalled) {
  c->Schedule("Jump", 0.1f);
  EXPECT_TRUE(t.log().Contains("Counter has no operation \"Jump\" to schedule"));
  EXPECT_FALSE(c->IsScheduled("Jump"));
}

}  // namespace
}  // namespace rr::test
