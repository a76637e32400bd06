// A wheel with no vehicle is reported once and ignored; a vehicle whose wheel goes away
// rebuilds with the others.
#include "platform/physics/Collider.hpp"
#include "platform/physics/RigidBody.hpp"
#include "platform/vehicle/VehicleController.hpp"
#include "platform/vehicle/Wheel.hpp"
#include "support/TestWorld.hpp"

#include <gtest/gtest.h>

namespace rr::test {
namespace {

TEST(WheelTest, WheelWithoutAVehicleIsReportedOnceAndIgnored) {
  TestWorld t;
  SceneObject* cart = t.Create("Cart");
  SceneObject* w = t.Create("Wheel", cart);
  w->AddComponent<Wheel>();
  t.Advance(1);
  // Switching the wheel off and on brings it up a second time, so the single count below shows
  // that the report isn't repeated per activation.
  w->SetActive(false);
  w->SetActive(true);
  t.Advance(1);
  EXPECT_EQ(t.log().Count("Physics: wheel Cart/Wheel belongs to no vehicle; it is ignored"), 1);
  EXPECT_FALSE(w->GetComponent<Wheel>()->grounded);
}

TEST(WheelTest, VehicleRebuildsWhenAWheelGoesAway) {
  TestWorld t;
  SceneObject* ground = t.Create("Ground");
  ground->transform.SetPosition({0, -0.5f, 0});
  // The slab is 1 thick and centred at y = -0.5, which puts its top at y = 0.
  ground->AddComponent<Collider>()->size = {100, 1, 100};
  SceneObject* cart = t.Create("Cart");
  cart->transform.SetPosition({0, 1, 0});
  cart->AddComponent<Collider>()->size = {2, 0.5f, 4};
  cart->AddComponent<RigidBody>()->mass = 500;
  auto* vc = cart->AddComponent<VehicleController>();
  std::vector<Wheel*> wheels;
  // Positions are local to the cart, which stands at y = 1, so the wheels begin at 1 - 0.3 = 0.7
  // above the ground.
  for (Vec3 p : {Vec3{-1, -0.3f, 1.5f}, Vec3{1, -0.3f, 1.5f}, Vec3{-1, -0.3f, -1.5f}, Vec3{1, -0.3f, -1.5f}}) {
    SceneObject* o = t.Create("W", cart);
    o->transform.SetLocalPosition(p);
    wheels.push_back(o->AddComponent<Wheel>());
  }
  t.Advance(1);
  ASSERT_TRUE(vc->IsBuilt());
  for (Wheel* w : wheels) EXPECT_TRUE(w->grounded);
  // From here on wheels[0] must not be touched, which is why the loop below starts at 1.
  t.world().Destroy(&wheels[0]->Owner());
  t.Advance(1);
  EXPECT_TRUE(vc->IsBuilt());
  for (size_t i = 1; i < wheels.size(); ++i) EXPECT_EQ(wheels[i]->Vehicle(), vc);
  // No physics message at all also means that none of the three remaining wheels was reported as
  // having no vehicle during the rebuild.
  EXPECT_EQ(t.log().CountPrefix("Physics:"), 0);
}

}  // namespace
}  // namespace rr::test
