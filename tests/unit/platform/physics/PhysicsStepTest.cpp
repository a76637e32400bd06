// The fixed step: resting contact, time scale, forces between steps, kinematic bodies, locked
// axes, sleeping, teleports, interpolation and repeatability.
#include "PhysicsProbes.hpp"
#include "platform/engine/time/Clock.hpp"
#include "platform/physics/PhysicsWorld.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace rr::test {
namespace {

TEST(PhysicsStepTest, BoxDroppedFromTenMetresComesToRestOnTheGround) {
  enum Floor { ThickBox, ThinBox, Mesh };
  for (Floor floor : {ThickBox, ThinBox, Mesh}) {
    SCOPED_TRACE(floor);
    TestWorld t;
    if (floor == ThickBox) MakeGround(t);
    if (floor == ThinBox) MakeStaticBox(t, "Ground", {0, -0.05f, 0}, {100, 0.1f, 100});
    if (floor == Mesh) {
      auto* c = t.Create("Ground")->AddComponent<Collider>();
      c->shape = ShapeKind::Mesh;
      c->vertices = {{-50, 0, -50}, {50, 0, -50}, {50, 0, 50}, {-50, 0, 50}};
      c->triangles = {0, 2, 1, 0, 3, 2};
    }
    RigidBody* box = MakeBox(t, "Box", {0, 10.5f, 0});
    float lowest = 100;
    for (int i = 0; i < 250; ++i) {
      t.Step(1);
      lowest = std::min(lowest, box->GetTransform().Position().y - 0.5f);
    }
    const float bottom = box->GetTransform().Position().y - 0.5f;
    EXPECT_LT(std::fabs(bottom), 0.02f);
    EXPECT_GT(lowest, -0.1f) << "it went through the floor on impact";
    EXPECT_TRUE(box->IsAsleep());
  }
}

TEST(PhysicsStepTest, AFastThinBoardStopsAtWhatItsPathMeets) {
  // 80 m/s is 0.8 m a substep, many times the board's 14 cm and the wall's 10 cm, more than its
  // half length.
  // A second board at its pace beside it is not swept against, and must not let it through.
  struct Case {
    const char* name;
    bool mesh;
    Vec3 start, velocity;
    bool companion = false;
  };
  for (const Case& c : {Case{"onto a thin box", false, {0, 3, 0}, {0, -80, 0}},
                        Case{"onto a mesh", true, {0, 3, 0}, {0, -80, 0}},
                        Case{"across into a thin wall", false, {-6, 1, 0}, {80, 0, 0}},
                        Case{"beside another, onto a mesh", true, {0, 3, 0}, {0, -80, 0}, true},
                        Case{"beside another, into a thin wall", false, {-6, 1, 0}, {80, 0, 0}, true},
                        // 0.45 m a substep: more than its thickness, less than its half length,
                        // so it goes unswept and its contacts alone must stop it.
                        Case{"lengthwise, unswept, into a thin wall", false, {-6, 1, 0}, {45, 0, 0}}}) {
    SCOPED_TRACE(c.name);
    TestWorld t;
    if (c.mesh) {
      auto* m = t.Create("Floor")->AddComponent<Collider>();
      m->shape = ShapeKind::Mesh;
      m->vertices = {{-50, 0, -50}, {50, 0, -50}, {50, 0, 50}, {-50, 0, 50}};
      m->triangles = {0, 2, 1, 0, 3, 2};
    } else if (c.velocity.y < 0) {
      MakeStaticBox(t, "Floor", {0, -0.05f, 0}, {100, 0.1f, 100});
    } else {
      MakeGround(t);
      MakeStaticBox(t, "Wall", {0, 2, 0}, {0.1f, 4, 20});
    }
    std::vector<RigidBody*> boards{MakeBox(t, "Board", c.start, {1, 0.14f, 1}, 12)};
    if (c.companion) boards.push_back(MakeBox(t, "Companion", c.start + Vec3{0, 0, 1.02f}, {1, 0.14f, 1}, 12));
    t.Step(1);
    for (RigidBody* b : boards) b->SetVelocity(c.velocity);
    t.Advance(1);
    for (RigidBody* b : boards) {
      const Vec3 p = b->GetTransform().Position();
      if (c.velocity.y < 0) EXPECT_GT(p.y, 0) << b->Owner().Name() << " went through the floor";
      else EXPECT_LT(p.x, 0) << b->Owner().Name() << " went through the wall";
    }
  }
}

TEST(PhysicsStepTest, DebrisMeetsAllButOtherDebris) {
  // A box dropped on a resting box: it stays on top unless both are debris, then it falls through
  // to the ground. Made debris while they touch, the pair comes apart at the next step.
  struct Case {
    const char* name;
    bool lowerDebris, upperDebris, debrisAfterLanding;
    float upperRestsAt;  // the upper box's centre
  };
  for (const Case& c : {Case{"neither", false, false, false, 1.5f}, Case{"lower only", true, false, false, 1.5f},
                        Case{"upper only", false, true, false, 1.5f}, Case{"both", true, true, false, 0.5f},
                        Case{"both, after landing", true, true, true, 0.5f}}) {
    SCOPED_TRACE(c.name);
    TestWorld t;
    MakeGround(t);
    RigidBody* lower = MakeBox(t, "Lower", {0, 0.5f, 0});
    RigidBody* upper = MakeBox(t, "Upper", {0, 2.5f, 0});
    auto mark = [&] {
      lower->debris = c.lowerDebris;
      upper->debris = c.upperDebris;
    };
    if (!c.debrisAfterLanding) mark();
    t.Advance(2);
    if (c.debrisAfterLanding) {
      EXPECT_NEAR(upper->GetTransform().Position().y, 1.5f, 0.05f);
      mark();
      upper->Wake();
      t.Advance(2);
    }
    EXPECT_NEAR(upper->GetTransform().Position().y, c.upperRestsAt, 0.05f);
    EXPECT_NEAR(lower->GetTransform().Position().y, 0.5f, 0.05f) << "debris still rests on the ground";
  }
}

TEST(PhysicsStepTest, NoStepRunsAtTimeScaleZero) {
  TestWorld t;
  RegisterPhysicsProbes();
  MakeGround(t);
  RigidBody* box = MakeBox(t, "Box", {0, 5, 0});
  auto* probe = box->Owner().AddComponent<ContactProbe>();
  t.Step(1);
  PhysicsWorld& physics = PhysicsWorld::Of(t.world());
  const uint64_t steps = physics.StepCount();
  const Vec3 before = box->GetTransform().Position();
  Clock::SetScale(0);
  box->ApplyForce({0, 100, 0});
  t.Step(20);
  EXPECT_EQ(physics.StepCount(), steps);
  EXPECT_EQ(box->GetTransform().Position(), before);
  Clock::SetScale(1);
  t.Advance(3);
  EXPECT_LT(box->GetTransform().Position().y, 0.6f);
  EXPECT_EQ(probe->Count("Box.enter:Ground"), 1);
}

TEST(PhysicsStepTest, ForceAddedBetweenStepsMovesTheBodyInTheNextStepOnly) {
  struct Case {
    ForceKind kind;
    float expectedSpeed;  // after the next step, for a push of 10 on a 2 kg body
  };
  for (Case c : {Case{ForceKind::Force, 10 / 2.0f * 0.02f}, Case{ForceKind::Acceleration, 10 * 0.02f},
                 Case{ForceKind::Impulse, 10 / 2.0f}, Case{ForceKind::SpeedChange, 10}}) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    TestWorld t;
    PhysicsWorld::Of(t.world()).SetGravity({0, 0, 0});
    RigidBody* box = MakeBox(t, "Box", {0, 0, 0}, {1, 1, 1}, 2);
    t.Step(1);
    box->ApplyForce({10, 0, 0}, c.kind);
    EXPECT_EQ(box->Velocity().x, 0) << "nothing happens before the step";
    t.Step(1);
    EXPECT_NEAR(box->Velocity().x, c.expectedSpeed, 1e-4f);
    t.Step(5);
    EXPECT_NEAR(box->Velocity().x, c.expectedSpeed, 1e-4f) << "the push is cleared after its step";
  }
}

TEST(PhysicsStepTest, KinematicBodyIgnoresForcesAndGravityButPushesWhatItMeets) {
  TestWorld t;
  PhysicsWorld::Of(t.world()).SetGravity({0, 0, 0});
  RigidBody* wall = MakeBox(t, "Wall", {0, 0, 0}, {1, 4, 4});
  wall->kinematic = true;
  RigidBody* ball = MakeBox(t, "Ball", {3, 0, 0});
  t.Step(1);
  wall->ApplyForce({1000, 0, 0});
  wall->ApplyForce({1000, 0, 0}, ForceKind::Impulse);
  wall->ApplyTorque({0, 1000, 0});
  t.Step(10);
  EXPECT_EQ(wall->GetTransform().Position(), Vec3(0, 0, 0));
  EXPECT_EQ(wall->GetTransform().Rotation(), Quat::Identity());
  // Moved by its transform, it shoves the dynamic body out of the way.
  for (int i = 1; i <= 60; ++i) {
    wall->GetTransform().SetPosition({static_cast<float>(i) * 0.05f, 0, 0});
    t.Step(1);
  }
  EXPECT_GT(ball->GetTransform().Position().x, 3.4f);
  EXPECT_GT(ball->Velocity().x, 1.0f);
}

TEST(PhysicsStepTest, LockedAxesStayLockedWhateverPushesTheBody) {
  TestWorld t;
  MakeGround(t);
  RigidBody* box = MakeBox(t, "Box", {0, 2, 0});
  box->lockMoveX = true;
  box->lockTurnY = true;
  RigidBody* hammer = MakeBox(t, "Hammer", {-3, 2.3f, 0.3f});
  hammer->SetVelocity({12, 0, 1});
  for (int i = 0; i < 100; ++i) {
    box->ApplyForce({50, 0, 20});
    box->ApplyTorque({0, 30, 5});
    box->ApplyForceAt({0, 0, 40}, box->GetTransform().Position() + Vec3{0.5f, 0, 0}, ForceKind::Impulse);
    t.Step(1);
    ASSERT_EQ(box->GetTransform().Position().x, 0.0f) << "step " << i;
  }
  EXPECT_EQ(box->Velocity().x, 0);
  EXPECT_EQ(box->AngularVelocity().y, 0);
  EXPECT_GT(std::fabs(box->GetTransform().Position().z), 0.5f) << "free axes still move";
  // Locking everything holds the body where it is, gravity or not; unlocking lets it go.
  box->LockAll();
  t.Step(1);
  const Vec3 held = box->GetTransform().Position();
  t.Step(20);
  EXPECT_EQ(box->GetTransform().Position(), held);
  box->UnlockAll();
  box->SetVelocity({0, 3, 0});
  t.Step(5);
  EXPECT_GT(box->GetTransform().Position().y, held.y);
}

TEST(PhysicsStepTest, SleepingBodyKeepsItsContactsWithoutAFalseExit) {
  TestWorld t;
  RegisterPhysicsProbes();
  MakeGround(t);
  RigidBody* box = MakeBox(t, "Box", {0, 0.5f, 0});
  auto* probe = box->Owner().AddComponent<ContactProbe>();
  t.Advance(4);
  ASSERT_TRUE(box->IsAsleep());
  probe->journal.clear();
  t.Step(50);
  EXPECT_TRUE(box->IsAsleep());
  // At rest on the ground: the pair stands (no exit), and nothing new is said (no stay).
  EXPECT_TRUE(probe->journal.empty());
  // A push wakes it; it is still on the ground: stays again, neither a new enter nor an exit.
  box->ApplyForce({0, 0, 200}, ForceKind::Impulse);
  t.Step(1);
  EXPECT_FALSE(box->IsAsleep());
  EXPECT_EQ(probe->Count("Box.stay:Ground"), 1);
  EXPECT_EQ(probe->Count("Box.exit:Ground"), 0);
  EXPECT_EQ(probe->Count("Box.enter:Ground"), 0);
}

TEST(PhysicsStepTest, MovingTheTransformTeleportsTheBodyAndKeepsItsVelocity) {
  TestWorld t;
  PhysicsWorld::Of(t.world()).SetGravity({0, 0, 0});
  RigidBody* box = MakeBox(t, "Box", {0, 0, 0});
  box->SetVelocity({1, 0, 0});
  t.Step(10);
  EXPECT_NEAR(box->GetTransform().Position().x, 0.2f, 1e-4f);
  box->GetTransform().SetPositionAndRotation({50, 7, -3}, Quat::Euler(0, 90, 0));
  t.Step(1);
  EXPECT_NEAR(box->GetTransform().Position().x, 50.02f, 1e-4f);
  EXPECT_NEAR(box->GetTransform().Position().y, 7, 1e-4f);
  EXPECT_NEAR(Angle(box->GetTransform().Rotation(), Quat::Euler(0, 90, 0)), 0, 0.01f);
  EXPECT_NEAR(box->Velocity().x, 1, 1e-4f);
}

// Records where each body's object is while the frame is drawn.
class DrawProbe : public WorldSystem {
 public:
  int Order() const override { return 100; }  // after the physics
  void Render() override { drawn.push_back(body->GetTransform().Position().x); }
  RigidBody* body = nullptr;
  std::vector<float> drawn;
};

TEST(PhysicsStepTest, InterpolatedBodyIsDrawnBetweenStepsWhileTheGameReadsThePhysicsPose) {
  TestWorld t;
  PhysicsWorld::Of(t.world()).SetGravity({0, 0, 0});
  RigidBody* box = MakeBox(t, "Box", {0, 0, 0});
  box->interpolate = true;
  auto probe = std::make_unique<DrawProbe>();
  DrawProbe* draw = probe.get();
  draw->body = box;
  t.world().AddSystem(std::move(probe));
  box->SetVelocity({1, 0, 0});
  t.Step(1);
  // 5 ms frames: four frames per step, drawn at a quarter, half and three quarters between.
  std::vector<float> read;
  draw->drawn.clear();
  for (int i = 0; i < 8; ++i) {
    t.world().Frame(5000);
    read.push_back(box->GetTransform().Position().x);
  }
  for (size_t i = 1; i < draw->drawn.size(); ++i) EXPECT_GE(draw->drawn[i], draw->drawn[i - 1]);
  EXPECT_NEAR(draw->drawn[1] - draw->drawn[0], 0.005f, 1e-4f) << "a quarter step each frame";
  for (float x : read) EXPECT_NEAR(x * 50, std::round(x * 50), 1e-3f) << "the game reads step poses";
  // A teleport clears the interpolation: the next frames draw the new place, not a sweep to it.
  box->GetTransform().SetPosition({100, 0, 0});
  draw->drawn.clear();
  for (int i = 0; i < 4; ++i) t.world().Frame(5000);
  for (float x : draw->drawn) EXPECT_GE(x, 100);
}

TEST(PhysicsStepTest, SameInputsGiveTheSameResults) {
  auto run = [] {
    TestWorld t;
    MakeGround(t);
    std::vector<RigidBody*> boxes;
    for (int i = 0; i < 30; ++i)
      boxes.push_back(
          MakeBox(t, "Box" + std::to_string(i), {float(i % 3) * 0.6f, 0.5f + float(i) * 1.1f, float(i % 5) * 0.3f}));
    t.Advance(2);
    for (RigidBody* b : boxes) b->ApplyExplosion(400, {0, 0, 0}, 20, 1, ForceKind::Impulse);
    t.Advance(2);
    std::vector<Vec3> poses;
    for (RigidBody* b : boxes) poses.push_back(b->GetTransform().Position());
    return poses;
  };
  EXPECT_EQ(run(), run());
}

}  // namespace
}  // namespace rr::test
