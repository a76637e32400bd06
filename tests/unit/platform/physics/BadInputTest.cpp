// Bad input is reported once with the object's path and left out; the simulation goes on.
#include "PhysicsProbes.hpp"
#include "platform/physics/PhysicsWorld.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace rr::test {
namespace {

// Feeds the physics world broken bodies and checks that each problem gives one warning while
// everything else keeps moving. Each table row builds one bad body in a fresh world that also
// holds ground and a sound witness box. After two seconds the warning must have been logged once,
// the witness must have come to rest, and the bad body's position must still be finite. The second
// test repairs bodies that were left out and expects them to join.
TEST(BadInputTest, EachProblemIsReportedOnceWithThePathAndIgnored) {
  const float nan = std::nanf("");
  struct Case {
    const char* name;
    std::function<RigidBody*(TestWorld&)> make;  // returns the body that must keep behaving
    std::string warning;
  };
  const Case cases[] = {
      {"no collider",
       [](TestWorld& t) {
         // The parent is there so that the warning has to show a full path, "Crates/Loose", and
         // not just a name.
         SceneObject* crate = t.Create("Crates");
         SceneObject* o = t.Create("Loose", crate);
         return o->AddComponent<RigidBody>();
       },
       "Physics: Crates/Loose has a dynamic rigid body but no collider; it is left out of the simulation"},
      {"mass zero",
       [](TestWorld& t) {
         RigidBody* b = MakeBox(t, "Weightless", {0, 3, 0});
         b->mass = 0;
         return b;
       },
       "Physics: Weightless has a dynamic rigid body with mass 0; it is left out of the simulation"},
      {"NaN force",
       [nan](TestWorld& t) {
         RigidBody* b = MakeBox(t, "Pushed", {0, 3, 0});
         b->ApplyForce({nan, 0, 0});
         b->ApplyForce({0, nan, 0}, ForceKind::Impulse);
         // Force, impulse and torque are all NaN here, yet they share one warning for this body.
         b->ApplyTorque({0, 0, nan});
         return b;
       },
       "Physics: Pushed was given a force that is not a number; it is ignored"},
      {"NaN teleport",
       [nan](TestWorld& t) {
         RigidBody* b = MakeBox(t, "Lost", {0, 3, 0});
         // Lets the body run for a frame first, so the NaN arrives as a move of a body already in
         // the world.
         t.Step(1);
         b->GetTransform().SetPosition({0, nan, 0});
         return b;
       },
       "Physics: Lost was moved to a position that is not a number; the move is ignored"},
      {"empty box",
       [](TestWorld& t) {
         // A height of 0 makes the volume 1 * 0 * 1 = 0, although the other two sides are fine.
         RigidBody* b = MakeBox(t, "Flat", {0, 3, 0}, {1, 0, 1});
         return b;
       },
       "Physics: the collider of Flat is ignored: its box has no volume"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWorld t;
    MakeGround(t);
    RigidBody* witness = MakeBox(t, "Witness", {5, 3, 0});
    RigidBody* bad = c.make(t);
    t.Advance(2);
    // Two seconds cover about a hundred 20 ms steps, so a warning repeated on each step would push
    // the count far above 1.
    EXPECT_EQ(t.log().Count(c.warning), 1) << testing::PrintToString(t.log().Texts(LogLevel::Warn));
    EXPECT_NEAR(witness->GetTransform().Position().y, 0.5f, 0.02f) << "the rest of the world goes on";
    Vec3 p = bad->GetTransform().Position();
    // Holds for the teleport case as well, where NaN was written straight into the transform: it
    // must not still be there.
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
  }
}

TEST(BadInputTest, BodyLeftOutJoinsOnceItIsFixed) {
  TestWorld t;
  MakeGround(t);
  RigidBody* b = MakeBox(t, "Crate", {0, 3, 0});
  b->mass = -5;
  t.Advance(1);
  EXPECT_FALSE(b->InSimulation());
  // Compared exactly: a body left out must not move at all, even by a tiny amount of falling.
  EXPECT_EQ(b->GetTransform().Position().y, 3);
  b->mass = 5;
  t.Advance(2);
  EXPECT_TRUE(b->InSimulation());
  EXPECT_NEAR(b->GetTransform().Position().y, 0.5f, 0.02f);
  // A collider added later brings a body without one into the simulation.
  SceneObject* bare = t.Create("Bare");
  bare->transform.SetPosition({3, 3, 0});
  RigidBody* late = bare->AddComponent<RigidBody>();
  // Steps without a collider first, so the warning is logged before the repair; the last check
  // counts it once over the whole run.
  t.Step(2);
  EXPECT_FALSE(late->InSimulation());
  bare->AddComponent<Collider>();
  t.Advance(2);
  EXPECT_TRUE(late->InSimulation());
  EXPECT_NEAR(bare->transform.Position().y, 0.5f, 0.02f);
  EXPECT_EQ(t.log().CountPrefix("Physics: Bare has a dynamic rigid body but no collider"), 1);
}

}  // namespace
}  // namespace rr::test
