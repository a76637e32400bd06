// Queries and blasts: colliders within a sphere, ray casts, explosions.
#include "PhysicsProbes.hpp"
#include "platform/physics/PhysicsWorld.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace rr::test {
namespace {

TEST(QueryTest, CollidersInSphereFindsExactlyThoseWithinTheRadius) {
  TestWorld t;
  // Unit boxes along +X: their near faces at 3.4, 4.9 and 5.1 from the centre.
  Collider* nearBox = MakeStaticBox(t, "Near", {3.9f, 0, 0}, {1, 1, 1})->GetComponent<Collider>();
  Collider* edgeBox = MakeStaticBox(t, "Edge", {5.4f, 0, 0}, {1, 1, 1})->GetComponent<Collider>();
  MakeStaticBox(t, "Outside", {5.6f, 0, 0}, {1, 1, 1});
  // A body whose child collider reaches in, and whose own collider stays out.
  RigidBody* body = MakeBox(t, "Body", {0, 0, 8});
  body->affectedByGravity = false;
  SceneObject* arm = t.Create("Arm", &body->Owner());
  arm->transform.SetLocalPosition({0, 0, -3.5f});
  Collider* armCollider = arm->AddComponent<Collider>();
  // A zone inside, a switched-off collider inside, a sphere just touching the radius.
  SceneObject* zoneObject = MakeStaticBox(t, "Zone", {0, 2, 0}, {1, 1, 1});
  Collider* zone = zoneObject->GetComponent<Collider>();
  zone->isZone = true;
  MakeStaticBox(t, "Off", {0, -2, 0}, {1, 1, 1})->GetComponent<Collider>()->SetEnabled(false);
  SceneObject* ballObject = t.Create("Ball");
  ballObject->transform.SetPosition({0, 0, -5.9f});
  Collider* ball = ballObject->AddComponent<Collider>();
  ball->shape = ShapeKind::Sphere;
  ball->radius = 1;
  t.Step(1);
  PhysicsWorld& physics = PhysicsWorld::Of(t.world());
  EXPECT_EQ(physics.CollidersInSphere({0, 0, 0}, 5),
            (std::vector<Collider*>{nearBox, edgeBox, armCollider, zone, ball}));
  EXPECT_EQ(physics.CollidersInSphere({0, 0, 0}, 5, false),
            (std::vector<Collider*>{nearBox, edgeBox, armCollider, ball}));
  EXPECT_TRUE(physics.CollidersInSphere({0, 0, 0}, 0).empty());
  EXPECT_TRUE(physics.CollidersInSphere({0, 0, 0}, std::nanf("")).empty());
  // A collider added this frame is found at once.
  Collider* late = MakeStaticBox(t, "Late", {-2, 0, 0}, {1, 1, 1})->GetComponent<Collider>();
  EXPECT_EQ(physics.CollidersInSphere({-2, 0, 0}, 0.1f), (std::vector<Collider*>{late}));
}

TEST(QueryTest, CastRayHitsTheNearestSolidAndPassesThroughZones) {
  TestWorld t;
  MakeGround(t);
  SceneObject* zone = MakeStaticBox(t, "Zone", {0, 2, 5}, {4, 4, 1});
  zone->GetComponent<Collider>()->isZone = true;
  RigidBody* crate = MakeBox(t, "Crate", {0, 0.5f, 10});
  t.Step(1);
  PhysicsWorld& physics = PhysicsWorld::Of(t.world());
  RayHit hit;
  ASSERT_TRUE(physics.CastRay({0, 0.5f, 0}, {0, 0, 1}, 100, hit));
  EXPECT_EQ(hit.collider, crate->Owner().GetComponent<Collider>());
  EXPECT_EQ(hit.body, crate);
  EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
  EXPECT_NEAR(hit.normal.z, -1, 1e-3f);
  ASSERT_TRUE(physics.CastRay({0, 0.5f, 0}, {0, 0, 1}, 100, hit, true));
  EXPECT_EQ(hit.collider, zone->GetComponent<Collider>());
  EXPECT_FALSE(physics.CastRay({0, 0.5f, 0}, {0, 0, 1}, 9, hit)) << "out of reach";
  ASSERT_TRUE(physics.CastRay({0, 5, 0}, {0, -1, 0}, 10, hit));
  EXPECT_EQ(hit.collider->Owner().Name(), "Ground");
  EXPECT_NEAR(hit.point.y, 0, 1e-3f);
}

TEST(QueryTest, CastRayAtBodiesFindsTheNearestBodyUnlessSomethingStaticIsNearer) {
  TestWorld t;
  MakeGround(t);
  RigidBody* own = MakeBox(t, "Own", {0, 0.5f, 1});
  RigidBody* crate = MakeBox(t, "Crate", {0, 0.5f, 10});
  MakeBox(t, "Hidden", {3, 0.5f, 10});
  MakeStaticBox(t, "Wall", {3, 0.5f, 6}, {1, 1, 1});
  t.Step(1);
  PhysicsWorld& physics = PhysicsWorld::Of(t.world());
  RayHit hit;
  ASSERT_TRUE(physics.CastRayAtBodies({0, 0.5f, 0}, {0, 0, 1}, 100, hit));
  EXPECT_EQ(hit.body, own);
  ASSERT_TRUE(physics.CastRayAtBodies({0, 0.5f, 0}, {0, 0, 1}, 100, hit, own)) << "past the ignored body";
  EXPECT_EQ(hit.body, crate);
  EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
  EXPECT_FALSE(physics.CastRayAtBodies({0, 0.5f, 0}, {0, 0, 1}, 9, hit, own)) << "out of reach";
  // A wall stands before the second crate: the same answer as the whole-world ray's.
  EXPECT_FALSE(physics.CastRayAtBodies({3, 0.5f, 0}, {0, 0, 1}, 100, hit));
  ASSERT_TRUE(physics.CastRay({3, 0.5f, 0}, {0, 0, 1}, 100, hit));
  EXPECT_EQ(hit.body, nullptr);
  EXPECT_NEAR(hit.distance, 5.5f, 1e-3f);
  // Only the ground is under a downward ray: no body.
  EXPECT_FALSE(physics.CastRayAtBodies({5, 5, 0}, {0, -1, 0}, 10, hit));
}

TEST(QueryTest, ExplosionPushesBodiesInItsRadiusAwayAndLeavesThoseOutside) {
  TestWorld t;
  PhysicsWorld::Of(t.world()).SetGravity({0, 0, 0});
  RigidBody* close = MakeBox(t, "Close", {2, 0, 0});
  RigidBody* far = MakeBox(t, "Far", {0, 0, -6});
  RigidBody* outside = MakeBox(t, "Outside", {0, 0, 8});
  RigidBody* heavy = MakeBox(t, "Heavy", {-2, 0, 0}, {1, 1, 1}, 10);
  t.Step(1);
  // As a blast would: every collider within the radius that has a body.
  PhysicsWorld& physics = PhysicsWorld::Of(t.world());
  for (Collider* c : physics.CollidersInSphere({0, 0, 0}, 7))
    if (RigidBody* b = c->AttachedBody()) b->ApplyExplosion(100, {0, 0, 0}, 7, 0, ForceKind::Impulse);
  outside->ApplyExplosion(100, {0, 0, 0}, 7, 0, ForceKind::Impulse);
  t.Step(1);
  EXPECT_GT(close->Velocity().x, 0);
  EXPECT_LT(far->Velocity().z, 0);
  EXPECT_GT(close->Velocity().x, -far->Velocity().z) << "weaker further out";
  EXPECT_NEAR(close->Velocity().x, 10 * heavy->Velocity().x * -1, 1e-2f)
      << "an impulse: ten times the mass, a tenth the speed";
  EXPECT_EQ(outside->Velocity(), Vec3(0, 0, 0));
  EXPECT_EQ(outside->GetTransform().Position(), Vec3(0, 0, 8));
  // With an upward lift the centre counts as lower, so bodies level with it fly up as well.
  RigidBody* lifted = MakeBox(t, "Lifted", {0, 0, 30});
  t.Step(1);
  lifted->ApplyExplosion(100, {0, 0, 27}, 10, 2, ForceKind::SpeedChange);
  t.Step(1);
  EXPECT_GT(lifted->Velocity().y, 0);
  EXPECT_GT(lifted->Velocity().z, 0);
}

}  // namespace
}  // namespace rr::test
