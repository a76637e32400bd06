// The contact relay of pedestrians and passengers: which contacts count, once per visit, and
// the one-shot relay's removal.
#include "platform/engine/core/World.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/physics/RigidBody.hpp"
#include "support/TestWorld.hpp"
#include "world/PedestrianTrigger.hpp"

#include <gtest/gtest.h>

namespace rr::test {
namespace {

// Counts the enter, stay and exit events a PedestrianTrigger relays while a truck is moved in and
// out of its zone. Rig builds the scene and hooks the counters to the three events; MoveTo then
// places the truck and runs three steps so that the contacts can settle, and the tests compare the
// counters.
struct Counts {
  int enter = 0, stay = 0, exit = 0;
};

struct Rig {
  TestWorld t;
  Ref<PedestrianTrigger> trigger;
  Counts n;
  SceneObject* truck = nullptr;
  RigidBody* body = nullptr;

  // A 4 m zone at the origin (and a solid box inside it when `solid`), and a kinematic truck
  // at x = -10 whose box collider sits on an untagged child.
  explicit Rig(bool reusable, const char* truckTag = "Player", bool solid = false, int32_t delay = 0) {
    PhysicsWorld::Of(t.world()).SetGravity({0, 0, 0});
    // Stop is put together outside the scene and attached only when its colliders, settings and
    // listeners are in place, so the relay starts with them.
    SceneObject* stop = t.world().NewDetachedObject("Stop");
    auto* zone = stop->AddComponent<Collider>();
    zone->isZone = true;
    zone->size = {4, 4, 4};
    if (solid) stop->AddComponent<Collider>()->size = {1, 1, 1};
    trigger = stop->AddComponent<PedestrianTrigger>();
    trigger->can_uselater = reusable;
    trigger->delay = delay;
    // The listeners capture this Rig's address, so a Rig must stay where it was built.
    trigger->onEnterEvent.AddListener([this] { ++n.enter; });
    trigger->onStayEvent.AddListener([this] { ++n.stay; });
    trigger->onExitEvent.AddListener([this] { ++n.exit; });
    t.world().AttachToScene(stop, nullptr);

    truck = t.Create("Truck");
    truck->SetTag(truckTag);
    truck->transform.SetPosition({-10, 0, 0});
    body = truck->AddComponent<RigidBody>();
    body->kinematic = true;
    t.Create("Body", truck)->AddComponent<Collider>()->size = {1, 1, 1};
    t.Step();
  }
  void MoveTo(float x) {
    truck->transform.SetPosition({x, 0, 0});
    t.Step(3);
  }
};

TEST(PedestrianTriggerTest, AReusableZonePassedTwiceFiresEachEventTwice) {
  Rig r(true);
  for (int pass = 0; pass < 2; ++pass) {
    r.MoveTo(0);
    // The zone reaches 2 m from its centre and the truck 0.5 m, so x = 0.5 is still inside and 10
    // is out. Six steps inside during a visit still give one stay.
    r.MoveTo(0.5f);
    r.MoveTo(10);
  }
  EXPECT_EQ(r.n.enter, 2);
  EXPECT_EQ(r.n.stay, 2);
  EXPECT_EQ(r.n.exit, 2);
  EXPECT_TRUE(r.trigger) << "kept";
}

TEST(PedestrianTriggerTest, OnlyTheChosenTagCounts) {
  Rig r(true, "Enemy");
  r.MoveTo(0);
  r.MoveTo(10);
  EXPECT_EQ(r.n.enter + r.n.stay + r.n.exit, 0);
}

TEST(PedestrianTriggerTest, AZoneAndACollisionTogetherAreOneVisit) {
  Rig r(true, "Player", true);
  r.MoveTo(0);
  r.MoveTo(0.2f);
  EXPECT_EQ(r.n.enter, 1);
  EXPECT_EQ(r.n.stay, 1);
  r.MoveTo(10);
  EXPECT_EQ(r.n.exit, 1);
}

TEST(PedestrianTriggerTest, TheTruckSwitchedOffOrDestroyedInsideLeaves) {
  for (bool destroy : {false, true}) {
    Rig r(true);
    r.MoveTo(0);
    ASSERT_EQ(r.n.enter, 1);
    if (destroy) r.t.world().Destroy(r.truck);
    else r.truck->SetActive(false);
    // The truck never moves out of the zone here, so the exit has to come from its being switched
    // off or removed.
    r.t.Step(3);
    EXPECT_EQ(r.n.exit, 1) << (destroy ? "destroyed" : "switched off");
    EXPECT_FALSE(r.trigger->hasEnter);
  }
}

TEST(PedestrianTriggerTest, AOneShotZoneRemovesItselfOnceAfterItsDelay) {
  {
    Rig r(false, "Player", false, 2);
    // A single step instead of MoveTo's three pins down the time of the enter, from which the 2 s
    // delay runs.
    r.truck->transform.SetPosition({0, 0, 0});
    r.t.Step();  // the enter
    ASSERT_EQ(r.n.enter, 1);
    r.t.Advance(1.9);
    EXPECT_TRUE(r.trigger) << "present at 1.9 s";
    r.MoveTo(10);  // the exit schedules no second removal
    r.t.Advance(0.2);
    EXPECT_FALSE(r.trigger) << "gone at 2.1 s";
  }
  {
    Rig r(false, "Player", false, 0);
    r.truck->transform.SetPosition({0, 0, 0});
    r.t.Step();
    EXPECT_EQ(r.n.enter, 1);
    EXPECT_FALSE(r.trigger) << "gone at the end of the frame of the enter";
  }
}

}  // namespace
}  // namespace rr::test
