// The scripted blast: armed from the start, fired `time` seconds (scaled) later at the bodies
// within `radius` of its centre, once per body, and armed again by Enable_bool.
#include "platform/physics/Collider.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/physics/RigidBody.hpp"
#include "support/TestWorld.hpp"
#include "world/ExplostionEffects.hpp"

#include <gtest/gtest.h>

namespace rr::test {
namespace {

RigidBody* Crate(TestWorld& t, const char* name, Vec3 at, int colliders = 1) {
  SceneObject* o = t.Create(name);
  o->transform.SetPosition(at);
  for (int i = 0; i < colliders; ++i) o->AddComponent<Collider>();  // one box, or the same box again
  return o->AddComponent<RigidBody>();
}

TEST(ExplostionEffectsTest, BlastsTheBodiesInItsRadiusOnceAfterItsTimeAndAgainWhenReArmed) {
  TestWorld t;
  PhysicsWorld::Of(t.world()).SetGravity({0, 0, 0});
  SceneObject* bomb = t.Create("Bomb");
  auto* fx = t.Create("Blast")->AddComponent<ExplostionEffects>();
  fx->Bombcar = bomb;
  fx->power = 10;
  fx->radius = 5;
  fx->time = 1;
  RigidBody* near = Crate(t, "Near", {2, 0, 0});
  RigidBody* triple = Crate(t, "Triple", {0, 0, -2}, 3);
  RigidBody* far = Crate(t, "Far", {20, 0, 0});

  t.Advance(0.9);
  EXPECT_EQ(t.log().Count("fun"), 0);
  EXPECT_EQ(Length(near->Velocity()), 0);
  t.Advance(0.2);
  EXPECT_EQ(t.log().Count("fun"), 1);
  EXPECT_GT(near->Velocity().x, 0) << "away from the centre";
  EXPECT_EQ(Length(far->Velocity()), 0) << "out of reach";
  // A body of three colliders gets the push of one: it starts as fast as the single one.
  EXPECT_NEAR(Length(triple->Velocity()), Length(near->Velocity()), 1e-3f);
  EXPECT_FALSE(fx->play);

  t.Advance(3);
  EXPECT_EQ(t.log().Count("fun"), 1) << "one blast per arming";
  fx->Enable_bool();
  t.Advance(1.1);
  EXPECT_EQ(t.log().Count("fun"), 2);
}

}  // namespace
}  // namespace rr::test
