// A truck's engine sound on the test track's truck: it plays the synthesised engine loop while
// the engine runs, its pitch following the RPM from idle towards the limiter and louder on the
// throttle, and it stops with the engine.
#include "platform/vehicle/EngineSound.hpp"

#include "platform/engine/audio/AudioSource.hpp"
#include "platform/engine/scene/SceneManager.hpp"
#include "platform/vehicle/VehicleController.hpp"
#include "support/TestWorld.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace rr::test {
namespace {

TEST(EngineSoundTest, FollowsTheEngine) {
  TestWorld t;
  ASSERT_TRUE(t.world().Scenes().LoadNow("testtrack"));
  SceneObject* truck = t.Find("Truck");
  ASSERT_NE(truck, nullptr);
  VehicleController* v = truck->GetComponent<VehicleController>();
  EngineSound* sound = truck->AddComponent<EngineSound>();
  auto expected = [&] {
    float rev = std::clamp((v->engineRPM - v->idleRPM) / (v->maxRPM - v->idleRPM), 0.0f, 1.0f);
    return sound->idlePitch + (sound->maxPitch - sound->idlePitch) * rev;
  };
  t.Advance(1);
  AudioSource* s = sound->Source();
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->IsPlaying());
  EXPECT_TRUE(s->loop);
  EXPECT_EQ(t.SoundsPlayed(), (std::vector<std::string>{"engine idle"}));
  EXPECT_NEAR(s->pitch, sound->idlePitch, 0.05f);
  const float idleVolume = s->volume;

  t.world().Input().QueuePress("throttle");
  t.Advance(3);
  EXPECT_GT(v->engineRPM, v->idleRPM + 300);
  EXPECT_FLOAT_EQ(s->pitch, expected());
  EXPECT_GT(s->pitch, sound->idlePitch + 0.2f);
  EXPECT_GT(s->volume, idleVolume);
  EXPECT_LE(s->pitch, sound->maxPitch);

  v->StopEngine();
  t.Step();
  EXPECT_FALSE(s->IsPlaying());
  v->StartEngine();
  t.Step();
  EXPECT_TRUE(s->IsPlaying());
}

}  // namespace
}  // namespace rr::test
