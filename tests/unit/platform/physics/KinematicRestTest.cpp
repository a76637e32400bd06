// A kinematic body the game leaves in place rests, so what lies on it can sleep too; moving it
// again wakes it and carries what lies on it along.
#include "PhysicsProbes.hpp"

#include <gtest/gtest.h>

namespace rr::test {
namespace {

TEST(KinematicRestTest, APlatformLeftInPlaceRestsAndItsNextMoveWakesWhatLiesOnIt) {
  TestWorld t;
  RigidBody* platform = MakeBox(t, "Platform", {0, 0, 0}, {6, 1, 6});
  platform->kinematic = true;
  RigidBody* crate = MakeBox(t, "Crate", {0, 1.01f, 0});
  t.Advance(4);
  EXPECT_TRUE(platform->IsAsleep());
  EXPECT_TRUE(crate->IsAsleep()) << "a crate on a platform at rest sleeps";
  const float restingY = crate->GetTransform().Position().y;
  EXPECT_NEAR(restingY, 1.0f, 0.05f);

  for (int i = 1; i <= 25; ++i) {
    platform->GetTransform().SetPosition({0, static_cast<float>(i) * 0.04f, 0});
    t.Step(1);
    ASSERT_FALSE(platform->IsAsleep()) << "frame " << i;
  }
  EXPECT_FALSE(crate->IsAsleep());
  EXPECT_NEAR(crate->GetTransform().Position().y, restingY + 1.0f, 0.1f) << "lifted with the platform";
  t.Advance(4);
  EXPECT_TRUE(platform->IsAsleep());
  EXPECT_TRUE(crate->IsAsleep());
}

}  // namespace
}  // namespace rr::test
