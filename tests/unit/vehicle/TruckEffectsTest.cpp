// The truck's effects on the test track: no smoke driving straight, smoke while it slides
// sideways, a dust burst when it comes down from a jump, sparks when it hits a wall and none
// from the landing itself, blue flames while a NOS burn runs.
#include "TruckFixture.hpp"

#include "platform/engine/presentation/ParticleSystem.hpp"
#include "platform/physics/Collider.hpp"
#include "vehicle/TruckEffects.hpp"
#include "vehicle/VehicleBoosterEffect.hpp"

namespace rr::test {
namespace {

using TruckEffectsTest = TruckFixture;

int Count(SceneObject* truck, const char* path) {
  SceneObject* o = truck->FindChild(path);
  EXPECT_TRUE(o) << path;
  return o ? o->GetComponent<ParticleSystem>()->ParticleCount() : -1;
}

TEST_F(TruckEffectsTest, SmokeWhenSlidingDustOnLandingSparksOnAHit) {
  auto* fx = truck->GetComponent<TruckEffects>();
  ASSERT_NE(fx, nullptr);
  auto* nos = truck->FindChild("Effects/NosL")->GetComponent<ParticleSystem>();
  EXPECT_FALSE(nos->IsPlaying());
  truck->GetComponent<VehicleBoosterEffect>()->Nos();
  t.Step(2);
  EXPECT_TRUE(nos->IsPlaying());

  ASSERT_TRUE(AccelerateTo(30));
  t.Advance(0.5);
  EXPECT_FALSE(fx->Sliding());
  EXPECT_EQ(Count(truck, "Effects/TyreSmoke"), 0);

  // Thrown sideways at 9 m/s on its wheels.
  Release("throttle");
  const Vec3 right = truck->transform.Right();
  body->SetVelocity(body->Velocity() + right * 9.0f);
  t.Step(3);
  EXPECT_TRUE(fx->Sliding());
  t.Advance(0.3);
  EXPECT_GT(Count(truck, "Effects/TyreSmoke"), 0);

  // Dropped from 4 m: dust when it lands, and the ground is no hit.
  truck->transform.SetPositionAndRotation({-60, 4.5f, -40}, Quat::Identity());
  body->SetVelocity({0, 0, 0});
  body->SetAngularVelocity({0, 0, 0});
  t.Advance(2);
  EXPECT_GT(Count(truck, "Effects/LandingDust"), 0);
  EXPECT_EQ(Count(truck, "Effects/Sparks"), 0);

  // Into a wall at 12 m/s.
  SceneObject* wall = t.Create("Wall");
  wall->transform.SetPosition({-60, 1.5f, -28});
  wall->transform.SetLocalScale({12, 3, 1});
  wall->AddComponent<Collider>();
  t.Step(1);
  body->SetVelocity({0, 0, 12});
  for (int i = 0; i < 100 && Count(truck, "Effects/Sparks") == 0; ++i) t.Step(1);
  EXPECT_GT(Count(truck, "Effects/Sparks"), 0);
}

}  // namespace
}  // namespace rr::test
