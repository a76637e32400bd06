// The look-at component: which target it takes when it starts, and turning to face it.
#include "platform/engine/presentation/Camera.hpp"
#include "support/TestWorld.hpp"
#include "vehicle/LookAt.hpp"

#include <gtest/gtest.h>

namespace rr::test {
namespace {

// Each row runs in a fresh world with the same three candidates, each 10 units from the origin in
// a different direction, so a wrong choice shows in both the target's name and the facing. The tag
// is "Enemy" in all rows, yet only the Non_Player row may follow it.
TEST(LookAtTest, FacesTheCameraThePlayerOrATaggedObject) {
  struct Row {
    Target_Type kind;
    TargetType who;
    const char* expected;
  } rows[] = {{Target_Type::Camera, TargetType::Player, "Camera"},
              {Target_Type::Transform, TargetType::Player, "Player"},
              {Target_Type::Transform, TargetType::Non_Player, "Enemy"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.expected);
    TestWorld t;
    SceneObject* camera = t.Create("Camera");
    camera->AddComponent<Camera>();
    camera->transform.SetPosition({0, 0, 10});
    SceneObject* player = t.Create("Player");
    player->SetTag("Player");
    player->transform.SetPosition({10, 0, 0});
    SceneObject* enemy = t.Create("Enemy");
    enemy->SetTag("Enemy");
    enemy->transform.SetPosition({-10, 0, 0});
    LookAt* look = t.Create("Bar")->AddComponent<LookAt>();
    look->currentTarget_Type = r.kind;
    look->currentTargetType = r.who;
    look->targetTag = "Enemy";
    // The shared instance is set as soon as the component is added, before any step.
    EXPECT_EQ(LookAt::instance.Get(), look);
    t.Step(2);
    ASSERT_TRUE(look->target);
    EXPECT_EQ(look->target->Name(), r.expected);
    // Bar stays at the origin, so a target's normalised position is already the direction to it:
    // (0, 0, 10) gives (0, 0, 1).
    const Vec3 towards = Normalize(look->target->transform.Position());
    EXPECT_NEAR(Length(look->Owner().transform.Forward() - towards), 0, 1e-3f);
  }
}

// No object carries the tag "Nobody", so target stays null and the 30° yaw must outlive two steps.
TEST(LookAtTest, WithoutATargetItKeepsItsTurn) {
  TestWorld t;
  LookAt* look = t.Create("Bar")->AddComponent<LookAt>();
  look->currentTarget_Type = Target_Type::Transform;
  look->currentTargetType = TargetType::Non_Player;
  look->targetTag = "Nobody";
  look->Owner().transform.SetRotation(Quat::Euler({0, 30, 0}));
  t.Step(2);
  EXPECT_FALSE(look->target);
  EXPECT_NEAR(look->Owner().transform.Euler().y, 30, 1e-3f);
}

}  // namespace
}  // namespace rr::test
