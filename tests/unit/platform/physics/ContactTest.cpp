// Zone and contact callbacks: enter / stay / exit per pair of objects, who hears them, what they
// carry, and hits that start and end inside one step.
#include "PhysicsProbes.hpp"
#include "platform/physics/PhysicsWorld.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace rr::test {
namespace {

class ContactTest : public ::testing::Test {
 protected:
  ContactTest() { RegisterPhysicsProbes(); }
  // A static zone box at the origin and a tagged crate that slides through it along X.
  void SlideThroughZone() {
    PhysicsWorld::Of(t.world()).SetGravity({0, 0, 0});
    zone = MakeStaticBox(t, "Zone", {0, 0, 0}, {2, 2, 2});
    zone->GetComponent<Collider>()->isZone = true;
    crate = MakeBox(t, "Crate", {-4, 0, 0});
    crate->Owner().SetTag("Crate");
    crate->SetVelocity({5, 0, 0});
  }
  TestWorld t;
  SceneObject* zone = nullptr;
  RigidBody* crate = nullptr;
};

TEST_F(ContactTest, ZoneReportsEnterOnceStayWhileInsideAndExitOnceWithTheOtherTag) {
  SlideThroughZone();
  auto* zp = zone->AddComponent<ContactProbe>();
  auto* cp = crate->Owner().AddComponent<ContactProbe>();
  t.Advance(2);
  // Crate and zone overlap while the crate's centre is within 1.5 m of the origin: 0.6 s.
  ASSERT_GE(zp->journal.size(), 3u);
  EXPECT_EQ(zp->journal.front(), "Zone.zoneEnter:Crate");
  EXPECT_EQ(zp->journal.back(), "Zone.zoneExit:Crate");
  EXPECT_EQ(zp->Count("Zone.zoneEnter:Crate"), 1);
  EXPECT_EQ(zp->Count("Zone.zoneExit:Crate"), 1);
  // Every step in between is a stay (about 30: the touch spans a hair more than the overlap).
  EXPECT_EQ(zp->Count("Zone.zoneStay:Crate") + 2, static_cast<int>(zp->journal.size()));
  EXPECT_NEAR(zp->Count("Zone.zoneStay:Crate"), 30, 2);
  for (const auto& tag : zp->tags) EXPECT_EQ(tag, "Crate");
  EXPECT_TRUE(zp->contacts.empty()) << "a zone pushes nothing and reports no collision";
  // The crate hears the same about the zone.
  EXPECT_EQ(cp->Count("Crate.zoneEnter:Zone"), 1);
  EXPECT_EQ(cp->Count("Crate.zoneExit:Zone"), 1);
  EXPECT_NEAR(crate->Velocity().x, 5, 1e-4f);
}

TEST_F(ContactTest, DisabledComponentGetsNoCallbacks) {
  SlideThroughZone();
  auto* on = zone->AddComponent<ContactProbe>();
  auto* off = zone->AddComponent<ContactProbe>();
  off->SetEnabled(false);
  t.Advance(2);
  EXPECT_FALSE(on->journal.empty());
  EXPECT_TRUE(off->journal.empty());
}

TEST_F(ContactTest, CollisionReportsItsRelativeSpeedOnBothSides) {
  SceneObject* ground = MakeGround(t);
  auto* gp = ground->AddComponent<ContactProbe>();
  RigidBody* box = MakeBox(t, "Box", {0, 5.5f, 0});
  auto* bp = box->Owner().AddComponent<ContactProbe>();
  t.Advance(2);
  ASSERT_FALSE(bp->contacts.empty());
  const Contact& hit = bp->contacts.front();
  EXPECT_EQ(bp->journal.front(), "Box.enter:Ground");
  // Falling 5 m: sqrt(2 g h) = 9.9 m/s, within a step's worth of gravity.
  EXPECT_NEAR(Length(bp->relative.front()), std::sqrt(2 * 9.81f * 5), 0.25f);
  EXPECT_LT(bp->relative.front().y, 0) << "the box's velocity relative to the ground";
  EXPECT_EQ(hit.ownBody, box);
  EXPECT_EQ(hit.object, ground);
  EXPECT_EQ(hit.body, nullptr);
  EXPECT_EQ(hit.collider, ground->GetComponent<Collider>());
  EXPECT_EQ(hit.ownCollider, box->Owner().GetComponent<Collider>());
  EXPECT_GT(hit.normal.y, 0.9f) << "pointing from the ground to the box";
  ASSERT_FALSE(gp->contacts.empty());
  EXPECT_EQ(gp->relative.front(), -bp->relative.front());
  EXPECT_EQ(gp->contacts.front().body, box);
  EXPECT_LT(Length(bp->relative.back()), 0.1f) << "resting: stays report the speed now";
}

TEST_F(ContactTest, ChildCollidersReachTheBodyObjectOncePerPairOfObjects) {
  SceneObject* ground = MakeGround(t);
  SceneObject* cart = t.Create("Cart");
  cart->transform.SetPosition({0, 1, 0});
  RigidBody* body = cart->AddComponent<RigidBody>();
  body->mass = 10;
  // Two wheels-as-boxes on one child, one more on another child: all touch the ground.
  SceneObject* left = t.Create("Left", cart);
  left->transform.SetLocalPosition({-1, 0, 0});
  left->AddComponent<Collider>()->size = {0.5f, 0.5f, 2};
  auto* second = left->AddComponent<Collider>();
  second->size = {0.5f, 0.5f, 0.5f};
  second->center = {0, 0, 1.5f};
  SceneObject* right = t.Create("Right", cart);
  right->transform.SetLocalPosition({1, 0, 0});
  right->AddComponent<Collider>()->size = {0.5f, 0.5f, 2};
  auto* cartProbe = cart->AddComponent<ContactProbe>();
  auto* leftProbe = left->AddComponent<ContactProbe>();
  auto* groundProbe = ground->AddComponent<ContactProbe>();
  t.Advance(2);
  EXPECT_EQ(leftProbe->Count("Left.enter:Ground"), 1) << "two colliders of one object: one pair";
  EXPECT_EQ(cartProbe->Count("Cart.enter:Ground"), 1) << "the body's object hears each other object once";
  EXPECT_EQ(groundProbe->Count("Ground.enter:Left"), 1);
  EXPECT_EQ(groundProbe->Count("Ground.enter:Right"), 1);
  EXPECT_EQ(groundProbe->Count("Ground.enter:Cart"), 0) << "the cart has no collider of its own";
  EXPECT_EQ(groundProbe->contacts.front().body, body);
  EXPECT_EQ(cartProbe->Count("Cart.exit:Ground"), 0);
}

TEST_F(ContactTest, TwoZonesReportEachOtherOnlyWhenOneBelongsToABody) {
  PhysicsWorld::Of(t.world()).SetGravity({0, 0, 0});
  SceneObject* finish = MakeStaticBox(t, "Finish", {0, 0, 0}, {2, 2, 2});
  finish->GetComponent<Collider>()->isZone = true;
  SceneObject* marker = MakeStaticBox(t, "Marker", {0.5f, 0, 0}, {2, 2, 2});
  marker->GetComponent<Collider>()->isZone = true;
  // A moving body with a solid and a zone around it.
  RigidBody* truck = MakeBox(t, "Truck", {-6, 3, 0});
  SceneObject* sensor = t.Create("Sensor", &truck->Owner());
  auto* sz = sensor->AddComponent<Collider>();
  sz->isZone = true;
  sz->size = {1, 8, 1};  // reaches down to the zones, the solid passes above them
  truck->SetVelocity({6, 0, 0});
  auto* fp = finish->AddComponent<ContactProbe>();
  auto* truckProbe = truck->Owner().AddComponent<ContactProbe>();
  t.Advance(2);
  EXPECT_EQ(fp->Count("Finish.zoneEnter:Marker"), 0);
  EXPECT_EQ(fp->Count("Finish.zoneEnter:Sensor"), 1);
  EXPECT_EQ(fp->Count("Finish.zoneExit:Sensor"), 1);
  EXPECT_EQ(fp->Count("Finish.zoneEnter:Truck"), 0) << "the truck's solid passed above";
  EXPECT_EQ(truckProbe->Count("Truck.zoneEnter:Finish"), 1) << "the body's object hears its child's zone";
  EXPECT_EQ(truckProbe->Count("Truck.zoneEnter:Marker"), 1);
}

TEST_F(ContactTest, HitThatStartsAndEndsInsideOneStepIsStillReported) {
  SceneObject* ground = MakeGround(t);
  auto* gp = ground->AddComponent<ContactProbe>();
  SceneObject* ball = t.Create("Ball");
  ball->transform.SetPosition({0, 20, 0});
  auto* c = ball->AddComponent<Collider>();
  c->shape = ShapeKind::Sphere;
  c->radius = 0.3f;
  c->restitution = 1;
  ground->GetComponent<Collider>()->restitution = 1;
  ball->AddComponent<RigidBody>()->SetVelocity({0, -20, 0});
  t.Advance(1.5);
  EXPECT_EQ(gp->Count("Ground.enter:Ball"), 1);
  EXPECT_EQ(gp->Count("Ground.exit:Ball"), 1);
  EXPECT_GT(ball->transform.Position().y, 5) << "it bounced";
}

TEST(ContactCrossingTest, BoxCrossingAZoneInsideOneStepIsStillReported) {
  // A 0.2 m zone and a 0.2 m box at 40 m/s overlap for 10 ms, less than a 20 ms step; from
  // each start the overlap falls elsewhere in the step, at its end or only inside it.
  RegisterPhysicsProbes();
  for (float start : {-1.15f, -1.2f, -1.25f, -1.3f, -1.35f, -1.4f, -1.45f, -1.5f}) {
    TestWorld t;
    PhysicsWorld::Of(t.world()).SetGravity({0, 0, 0});
    SceneObject* zone = MakeStaticBox(t, "Zone", {0, 0, 0}, {0.2f, 2, 2});
    zone->GetComponent<Collider>()->isZone = true;
    RigidBody* crate = MakeBox(t, "Crate", {start, 0, 0}, {0.2f, 0.2f, 0.2f});
    crate->SetVelocity({40, 0, 0});
    auto* zp = zone->AddComponent<ContactProbe>();
    t.Advance(0.3);
    EXPECT_EQ(zp->Count("Zone.zoneEnter:Crate"), 1) << "from " << start;
    EXPECT_EQ(zp->Count("Zone.zoneExit:Crate"), 1) << "from " << start;
    EXPECT_GT(crate->Owner().transform.Position().x, 1) << "it went through";
  }
}

TEST_F(ContactTest, ListenerAddedWhileTouchingHearsAnEnterAtTheNextStep) {
  // Nobody listens to the crate or the zone while the crate comes in: the pair is not kept, and
  // a listener that arrives later hears the touch as if it began then.
  SlideThroughZone();
  t.Advance(0.7);
  auto* zp = zone->AddComponent<ContactProbe>();
  auto* cp = crate->Owner().AddComponent<ContactProbe>();
  t.Step(1);
  ASSERT_EQ(zp->journal.size(), 1u);
  EXPECT_EQ(zp->journal.front(), "Zone.zoneEnter:Crate");
  EXPECT_EQ(cp->journal.front(), "Crate.zoneEnter:Zone");
  t.Advance(1);
  EXPECT_EQ(zp->Count("Zone.zoneEnter:Crate"), 1);
  EXPECT_GT(zp->Count("Zone.zoneStay:Crate"), 5);
  EXPECT_EQ(zp->journal.back(), "Zone.zoneExit:Crate");
  // Solids too: a box resting on the ground, then a listener on the ground.
  SceneObject* ground = MakeGround(t);
  RigidBody* box = MakeBox(t, "Box", {10, 0.5f, 0});
  box->SetVelocity({0, 0, 0});
  t.Advance(0.5);
  auto* gp = ground->AddComponent<ContactProbe>();
  t.Step(1);
  EXPECT_EQ(gp->Count("Ground.enter:Box"), 1);
}

TEST_F(ContactTest, ColliderSwitchedOffInsideAZoneGivesTheOtherSideAnExit) {
  SlideThroughZone();
  crate->SetVelocity({5, 0, 0});
  auto* zp = zone->AddComponent<ContactProbe>();
  t.Advance(0.8);
  ASSERT_EQ(zp->Count("Zone.zoneEnter:Crate"), 1);
  crate->Owner().GetComponent<Collider>()->SetEnabled(false);
  t.Step(1);
  EXPECT_EQ(zp->journal.back(), "Zone.zoneExit:Crate");
  // Destroyed while inside: the zone hears nothing more, and nothing breaks.
  crate->Owner().GetComponent<Collider>()->SetEnabled(true);
  t.Step(2);
  ASSERT_EQ(zp->Count("Zone.zoneEnter:Crate"), 2);
  t.world().Destroy(&crate->Owner());
  t.Step(3);
  EXPECT_EQ(zp->Count("Zone.zoneExit:Crate"), 1);
}

}  // namespace
}  // namespace rr::test
