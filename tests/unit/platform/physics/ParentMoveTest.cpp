// Physics follows the hierarchy: an object whose parent moves, turns or grows, or that is put
// under another parent, is found by the physics world where its transform now says it is, and
// a body there stays there instead of being written back to its old place.
#include "PhysicsProbes.hpp"
#include "platform/physics/PhysicsWorld.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace rr::test {
namespace {

enum class Kind { Static, Kinematic, Dynamic, Zone };
enum class Change { Move, Rotate, Scale, Reparent };

struct Case {
  Kind kind;
  Change change;
};

std::string Label(const Case& c) {
  static const char* kinds[] = {"Static", "Kinematic", "Dynamic", "Zone"};
  static const char* changes[] = {"ParentMoved", "ParentRotated", "ParentScaled", "Reparented"};
  return std::string(kinds[int(c.kind)]) + "_" + changes[int(c.change)];
}
std::string Name(const testing::TestParamInfo<Case>& info) { return Label(info.param); }
void PrintTo(const Case& c, std::ostream* out) { *out << Label(c); }

class ParentMoveTest : public testing::TestWithParam<Case> {};

// The thing's top face, found by a ray straight down through `centre`; false when the ray
// hits something else or nothing.
bool TopOfThingAt(PhysicsWorld& physics, Collider* thing, Vec3 centre, float& top) {
  RayHit hit;
  if (!physics.CastRay(centre + Vec3{0, 20, 0}, {0, -1, 0}, 40, hit, true)) return false;
  if (hit.collider != thing) return false;
  top = hit.point.y;
  return true;
}

TEST_P(ParentMoveTest, PhysicsFindsTheObjectWhereItsTransformIs) {
  const Case c = GetParam();
  TestWorld t;
  SceneObject* parent = t.Create("Parent");
  SceneObject* other = t.Create("OtherParent");
  other->transform.SetPosition({-10, 3, 0});
  other->transform.SetEuler({0, 45, 0});
  SceneObject* thing = t.Create("Thing", parent);
  thing->transform.SetLocalPosition({0, 0, 5});
  Collider* collider = thing->AddComponent<Collider>();
  collider->isZone = c.kind == Kind::Zone;
  RigidBody* body = nullptr;
  if (c.kind == Kind::Kinematic || c.kind == Kind::Dynamic) {
    body = thing->AddComponent<RigidBody>();
    body->kinematic = c.kind == Kind::Kinematic;
    body->affectedByGravity = false;  // nothing but the parent moves it
  }
  t.Step(2);
  PhysicsWorld& physics = PhysicsWorld::Of(t.world());
  const Vec3 before = thing->transform.Position();
  float top = 0;
  ASSERT_TRUE(TopOfThingAt(physics, collider, before, top));
  EXPECT_NEAR(top, before.y + 0.5f, 1e-3f);

  switch (c.change) {
    case Change::Move: parent->transform.SetPosition({10, 0, 0}); break;
    case Change::Rotate: parent->transform.SetEuler({0, 90, 0}); break;
    case Change::Scale: parent->transform.SetLocalScale({2, 2, 2}); break;
    case Change::Reparent: thing->SetParent(other, false); break;
  }
  const Vec3 after = thing->transform.Position();
  const Quat turned = thing->transform.Rotation();
  const float halfHeight = 0.5f * thing->transform.LossyScale().y;
  ASSERT_GT(Length(after - before), 2.0f) << "the change must move the thing";
  t.Step(3);

  // A body is neither written back to its old place nor moved anywhere else.
  EXPECT_NEAR(Length(thing->transform.Position() - after), 0, 1e-3f);
  EXPECT_NEAR(Dot(thing->transform.Rotation(), turned) * Dot(thing->transform.Rotation(), turned), 1, 1e-4f);
  ASSERT_TRUE(TopOfThingAt(physics, collider, after, top)) << "nothing found at the new place";
  EXPECT_NEAR(top, after.y + halfHeight, 1e-3f) << "the collider has its new size";
  EXPECT_FALSE(TopOfThingAt(physics, collider, before, top)) << "still found at the old place";
  if (c.kind == Kind::Zone) {
    const auto inside = physics.CollidersInSphere(after, 0.1f);
    EXPECT_EQ(inside, std::vector<Collider*>{collider});
    EXPECT_TRUE(physics.CollidersInSphere(before, 0.1f).empty());
  }
}

// Re-parenting also changes what a collider belongs to: put under a body it becomes part of the
// body and moves with it; taken out again it is scenery where it was left.
TEST(ParentMoveBindingTest, ColliderJoinsAndLeavesABodyWithItsParent) {
  TestWorld t;
  SceneObject* plankObject = MakeStaticBox(t, "Plank", {0, 0, 5}, {1, 1, 1});
  Collider* plank = plankObject->GetComponent<Collider>();
  RigidBody* cart = MakeBox(t, "Cart", {0, 0, 8});
  cart->affectedByGravity = false;
  t.Step(1);
  PhysicsWorld& physics = PhysicsWorld::Of(t.world());
  ASSERT_EQ(plank->AttachedBody(), nullptr);

  plankObject->SetParent(&cart->Owner());
  t.Step(1);
  EXPECT_EQ(plank->AttachedBody(), cart);
  cart->SetVelocity({4, 0, 0});
  t.Step(25);  // 2 m along x
  float top = 0;
  const Vec3 carried = plankObject->transform.Position();
  ASSERT_GT(carried.x, 1.5f);
  ASSERT_TRUE(TopOfThingAt(physics, plank, carried, top)) << "the plank stayed behind";
  RayHit hit;
  ASSERT_TRUE(physics.CastRay(carried + Vec3{0, 20, 0}, {0, -1, 0}, 40, hit));
  EXPECT_EQ(hit.body, cart);

  plankObject->SetParent(nullptr);
  t.Step(1);
  EXPECT_EQ(plank->AttachedBody(), nullptr);
  const Vec3 left = plankObject->transform.Position();
  t.Step(25);  // the cart goes on without it
  EXPECT_NEAR(Length(plankObject->transform.Position() - left), 0, 1e-4f);
  ASSERT_TRUE(TopOfThingAt(physics, plank, left, top)) << "the plank went on with the cart";
  ASSERT_TRUE(physics.CastRay(left + Vec3{0, 20, 0}, {0, -1, 0}, 40, hit));
  EXPECT_EQ(hit.body, nullptr);
}

std::vector<Case> AllCases() {
  std::vector<Case> cases;
  for (Kind k : {Kind::Static, Kind::Kinematic, Kind::Dynamic, Kind::Zone})
    for (Change ch : {Change::Move, Change::Rotate, Change::Scale, Change::Reparent}) cases.push_back({k, ch});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryKindAndChange, ParentMoveTest, testing::ValuesIn(AllCases()), Name);

}  // namespace
}  // namespace rr::test
