// Trigger zones: matching, the speed-based entries and collisions with their log lines, the
// enter and stay latches and the 0.7 s reset, removal after `delay`, and hearts that heal the
// prop whose zone they enter.
#include "gameplay/TriggerManager.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/Contact.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/physics/RigidBody.hpp"
#include "support/TestWorld.hpp"
#include "world/DestructionEffect.hpp"

#include <gtest/gtest.h>

#include <string>

namespace rr::test {
namespace {

// A zone watching for "Player", and a truck (a box body) far away from it, so that only the
// calls made by the test reach the zone. No gravity: the truck keeps the speed it is given.
struct ZoneRig {
  // Tests call the zone's methods themselves; the counters record which of its events were raised.
  // The prop is optional because only the heart tests need one.
  explicit ZoneRig(bool withProp = false) {
    PhysicsWorld::Of(t.world()).SetGravity({0, 0, 0});
    zoneObject = t.Create("Zone");
    if (withProp) prop = zoneObject->AddComponent<DestructionEffect>();
    zone = zoneObject->AddComponent<TriggerManager>();
    zone->tags = {"Player"};
    zone->onEnterEvent.AddListener([this] { ++enters; });
    zone->onStayEvent.AddListener([this] { ++stays; });
    zone->onExitEvent.AddListener([this] { ++exits; });
    truck = t.Create("Truck");
    truck->SetTag("Player");
    truck->transform.SetPosition({100, 0, 0});
    collider = truck->AddComponent<Collider>();
    body = truck->AddComponent<RigidBody>();
    // One frame starts the components before a test uses them.
    t.Step(1);
  }
  // The velocity has a single component, so the speed the zone measures is v itself.
  void Speed(float v) { body->SetVelocity({0, 0, v}); }
  // Only the collider, object and body are filled in; the other fields of the contact keep their
  // defaults.
  Contact Hit() const {
    Contact c;
    c.collider = collider;
    c.object = truck;
    c.body = body;
    return c;
  }

  TestWorld t;
  SceneObject* zoneObject = nullptr;
  TriggerManager* zone = nullptr;
  DestructionEffect* prop = nullptr;
  SceneObject* truck = nullptr;
  Collider* collider = nullptr;
  RigidBody* body = nullptr;
  int enters = 0, stays = 0, exits = 0;
};

// The threshold is 5, so 4 is too slow and 6 is fast enough. The slow entry still sets hasEnter,
// which blocks the faster one until OnZoneExit() clears it. The scaled effect is speed times
// multiplier, 6 * 2 = 12.
TEST(TriggerManagerTest, SlowSpeedBasedEntryLatchesUntilTheExitAndAFasterOneThenFires) {
  ZoneRig r;
  r.zone->speedBaseCollisions = true;
  r.zone->collisionSpeedMultiplier = 2;
  // A one-shot zone would be due for removal after its exit event; this one has to be usable
  // again.
  r.zone->can_uselater = true;
  r.Speed(4);
  r.zone->OnZoneEnter(*r.collider);
  EXPECT_EQ(r.enters, 0);
  EXPECT_TRUE(r.zone->hasEnter) << "a slow entry uses the entry up";
  EXPECT_TRUE(r.t.log().Contains("Speed-Based Trigger Detected. Speed: 4"));
  // The comma matters: a slow entry logs the short line that ends after the speed, not the one
  // that goes on with threshold and effect.
  EXPECT_EQ(r.t.log().CountPrefix("Speed-Based Trigger Detected. Speed: 4,"), 0);
  r.Speed(6);
  r.zone->OnZoneEnter(*r.collider);
  EXPECT_EQ(r.enters, 0) << "latched until the truck leaves";
  r.t.Advance(1);
  EXPECT_TRUE(r.zone->hasEnter) << "no timer unlatches an entry";
  r.zone->OnZoneExit(*r.collider);
  EXPECT_EQ(r.exits, 1);
  EXPECT_FALSE(r.zone->hasEnter);
  r.zone->OnZoneEnter(*r.collider);
  EXPECT_EQ(r.enters, 1);
  EXPECT_TRUE(r.t.log().Contains("Speed-Based Trigger Detected. Speed: 6, speedThreshold: 5, Scaled Effect: 12"));
}

// Unlike a zone entry, a collision latch clears by itself after 0.7 s. A collision that was too
// slow to count latches just the same.
TEST(TriggerManagerTest, SpeedBasedCollisionCountsOnlyAboveTheThresholdAndUnlatchesAfter07Seconds) {
  struct Case {
    float speed;
    int enters;
    const char* detail;  // the second log line, when counted
  };
  // A speed of exactly 5 does not count; it has to be above the threshold. The multiplier is left
  // at its default here, so the scaled effect equals the speed.
  for (Case c : {Case{5, 0, nullptr},
                 Case{5.5f, 1, "Speed-Based Collision Detected. Speed: 5.5, speedThreshold: 5, Scaled Effect: 5.5"}}) {
    SCOPED_TRACE(c.speed);
    ZoneRig r;
    r.zone->speedBaseCollisions = true;
    r.zone->can_uselater = true;
    r.Speed(c.speed);
    r.zone->OnContactEnter(r.Hit());
    EXPECT_EQ(r.enters, c.enters);
    EXPECT_TRUE(
        r.t.log().Contains("Speed-Based Collision Detected. Speed: " + std::string(c.speed == 5 ? "5" : "5.5")));
    EXPECT_EQ(r.t.log().CountPrefix("Speed-Based Collision Detected. Speed: 5, "), 0);
    if (c.detail) {
      EXPECT_TRUE(r.t.log().Contains(c.detail));
    }
    // Fast enough to count, so only the latch can hold the next collision back.
    r.Speed(9);
    r.t.Advance(0.66);
    r.zone->OnContactEnter(r.Hit());
    EXPECT_EQ(r.enters, c.enters) << "latched";
    // 0.66 + 0.08 = 0.74 s since the first collision. The blocked one in between did not start the
    // 0.7 s again.
    r.t.Advance(0.08);
    EXPECT_FALSE(r.zone->hasEnter) << "unlatched 0.7 s after the collision";
    r.zone->OnContactEnter(r.Hit());
    EXPECT_EQ(r.enters, c.enters + 1);
  }
}

// The delay is left at its default: a one-shot zone is still there 4.9 s after its first event and
// gone at 5.1 s. Enter, stay and exit can each be that first event.
TEST(TriggerManagerTest, OneShotZonesGoDelaySecondsAfterTheirFirstEventAndReusableOnesStay) {
  enum class Events { EnterThenExitAt2, StayOnly, ExitOnly };
  struct Case {
    bool reusable;
    Events events;
  };
  for (Case c : {Case{false, Events::EnterThenExitAt2}, Case{false, Events::StayOnly}, Case{false, Events::ExitOnly},
                 Case{true, Events::EnterThenExitAt2}}) {
    SCOPED_TRACE(testing::Message() << c.reusable << " " << static_cast<int>(c.events));
    ZoneRig r;
    r.zone->can_uselater = c.reusable;
    // Turns false once the object is removed, so it can be tested where the raw pointer could not.
    Ref<SceneObject> zone = r.zoneObject;
    switch (c.events) {
      case Events::EnterThenExitAt2:
        r.zone->OnZoneEnter(*r.collider);
        r.t.Advance(2);
        r.zone->OnZoneExit(*r.collider);
        // 2 + 2.9 = 4.9 s since the entry. The exit came 2 s later, so a removal counted from it
        // would be due only at 7 s, and the zone has to go before that.
        r.t.Advance(2.9);
        break;
      case Events::StayOnly:
        r.zone->OnZoneStay(*r.collider);
        r.t.Advance(4.9);
        break;
      case Events::ExitOnly:
        r.zone->OnZoneExit(*r.collider);
        r.t.Advance(4.9);
        break;
    }
    ASSERT_TRUE(zone);
    r.t.Advance(0.2);
    EXPECT_EQ(static_cast<bool>(zone), c.reusable) << "the first removal due wins";
    if (!c.reusable) continue;
    // Runs well past 5 s after the exit too, so a removal left pending by either event would have
    // happened by now.
    r.t.Advance(5);
    r.zone->OnZoneEnter(*r.collider);
    EXPECT_EQ(r.enters, 2) << "a reusable zone fires again after each exit";
    EXPECT_TRUE(zone);
  }
}

// Zone stays and contact stays share one latch, so four calls give one event. Reset() clears it,
// and so does a contact exit, each allowing one more. No time passes, so the zone is never removed
// although it is a one-shot.
TEST(TriggerManagerTest, StayFiresOnceUntilAnExitOrReset) {
  ZoneRig r;
  for (int i = 0; i < 3; ++i) r.zone->OnZoneStay(*r.collider);
  r.zone->OnContactStay(r.Hit());
  EXPECT_EQ(r.stays, 1);
  r.zone->Reset();
  r.zone->OnZoneStay(*r.collider);
  EXPECT_EQ(r.stays, 2);
  r.zone->OnContactExit(r.Hit());
  r.zone->OnContactStay(r.Hit());
  EXPECT_EQ(r.stays, 3);
  EXPECT_EQ(r.exits, 1);
}

TEST(TriggerManagerTest, MatchesByTagByIdentityOrByTheBodyAColliderMovesWith) {
  enum class Who { Truck, Chassis };
  struct Case {
    std::vector<std::string> tags;
    bool byIdentity;
    Who who;
    int enters;
  };
  // An object matches if its tag is any of the listed ones or if it is itself listed in
  // tagObjects. With both lists empty nothing matches.
  for (const Case& c :
       {Case{{"Enemy", "Player"}, false, Who::Truck, 1}, Case{{}, true, Who::Truck, 1}, Case{{}, false, Who::Truck, 0},
        Case{{"Enemy"}, false, Who::Truck, 0}, Case{{"Player"}, false, Who::Chassis, 1}}) {
    SCOPED_TRACE(testing::Message() << c.tags.size() << c.byIdentity << static_cast<int>(c.who));
    ZoneRig r;
    r.zone->tags = c.tags;
    // The null entry comes first to show that an unset reference is passed over and the truck
    // after it is still found.
    if (c.byIdentity) r.zone->tagObjects = {nullptr, r.truck};
    // The chassis has no "Player" tag of its own; it matches because its collider moves with the
    // truck's body.
    Collider* chassis = r.t.Create("Chassis", r.truck)->AddComponent<Collider>();
    r.zone->OnZoneEnter(c.who == Who::Truck ? *r.collider : *chassis);
    EXPECT_EQ(r.enters, c.enters);
  }
}

// The heart adds 20 health, 60 to 80, and is switched off. This happens apart from tag matching,
// so onEnterEvent is not raised.
TEST(TriggerManagerTest, AHeartHealsThePropWhoseZoneItEntersWhateverTheTags) {
  for (bool withProp : {true, false}) {
    SCOPED_TRACE(withProp);
    ZoneRig r(withProp);
    if (r.prop) r.prop->currentHealth = 60;
    SceneObject* heart = r.t.Create("Heart");
    heart->SetTag("heart");
    r.zone->OnZoneEnter(*heart->AddComponent<Collider>());
    EXPECT_EQ(heart->ActiveSelf(), !withProp) << "a zone without a prop leaves hearts alone";
    if (r.prop) {
      EXPECT_FLOAT_EQ(r.prop->currentHealth, 80);
    }
    EXPECT_EQ(r.enters, 0) << "\"heart\" is not among the zone's tags";
  }
}

TEST(TriggerManagerTest, AHeartIsALooseBodyThatFallsIntoAPropsZone) {
  // Not a ZoneRig, which turns gravity off: here the heart has to fall and enter the zone through
  // the physics, with no direct call.
  TestWorld t;
  SceneObject* prop = t.Create("Crate");
  auto* zoneShape = prop->AddComponent<Collider>();
  zoneShape->isZone = true;
  // Reaches 1.5 up from the origin, so the heart at height 4 starts outside and enters only by
  // falling.
  zoneShape->size = {3, 3, 3};
  auto* health = prop->AddComponent<DestructionEffect>();
  prop->AddComponent<TriggerManager>();
  SceneObject* heart = t.Create("Heart");
  heart->SetTag("heart");
  heart->transform.SetPosition({0, 4, 0});
  heart->AddComponent<Collider>()->shape = ShapeKind::Sphere;
  heart->AddComponent<RigidBody>();
  t.Step(1);
  // Lowered after the first frame, once the component has started; the same gain of 20 then gives
  // 60.
  health->currentHealth = 40;
  t.Advance(1.5);
  EXPECT_FALSE(heart->ActiveSelf());
  EXPECT_FLOAT_EQ(health->currentHealth, 60);
}

}  // namespace
}  // namespace rr::test
