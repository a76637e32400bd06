// Coin pickups: each PickCoin pays the HUD through the level manager, shrinks the coin away in
// 0.7 s and plays "coin up"; without a level manager the coin still shrinks and sounds.
#include "LevelRig.hpp"
#include "gameplay/CoinPickManager.hpp"
#include "gameplay/CoinsRotation.hpp"
#include "support/TestWorld.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace rr::test {
namespace {

// The audio facade with the game's sound table; its players exist one second after it starts.
void AddAudio(TestWorld& t) {
  ASSERT_TRUE(t.LoadScene(R"({ "objects": [ { "name": "Audio",
      "components": [ { "type": "AudioManager", "fields": { "sfxManager": { "ref": "sfx" } } } ],
      "children": [ { "id": "sfx", "name": "SFX", "components": [ { "type": "SFXManager",
          "fields": { "sfxAudioData": { "asset": "data/sounds.json" } } } ] } ] } ] })"));
  t.Advance(1.1);
}

int Plays(TestWorld& t, const std::string& clip) {
  const auto played = t.SoundsPlayed();
  return static_cast<int>(std::count(played.begin(), played.end(), clip));
}

TEST(CoinPickManagerTest, PickingTheSameCoinTwicePaysTwiceAndTheCoinStaysShrunk) {
  TestWorld t;
  AddAudio(t);
  LevelRig rig(t);
  rig.Start();
  SceneObject* coin = t.Create("Coin");
  auto* pick = coin->AddComponent<CoinPickManager>();
  pick->PickCoin(10);
  t.Advance(0.72);
  EXPECT_EQ(coin->transform.LocalScale(), (Vec3{0, 0, 0}));
  t.Advance(1);
  EXPECT_EQ(rig.lm->coin, 10);
  pick->PickCoin(10);
  t.Advance(1.5);
  EXPECT_EQ(rig.lm->coin, 20);
  EXPECT_EQ(coin->transform.LocalScale(), (Vec3{0, 0, 0}));
  EXPECT_EQ(Plays(t, "coin up"), 2);
}

TEST(CoinPickManagerTest, WithoutALevelManagerTheCoinStillShrinksAndSounds) {
  TestWorld t;
  AddAudio(t);
  SceneObject* coin = t.Create("Coin");
  coin->AddComponent<CoinPickManager>()->PickCoin(5);
  t.Advance(0.35);
  const float half = coin->transform.LocalScale().x;
  EXPECT_GT(half, 0);
  EXPECT_LT(half, 1);
  t.Advance(0.4);
  EXPECT_EQ(coin->transform.LocalScale(), (Vec3{0, 0, 0}));
  EXPECT_EQ(Plays(t, "coin up"), 1);
}

TEST(CoinsRotationTest, TurnsHalfATurnPerSecondPerUnitOfSpeedAboutItsOwnUpAxis) {
  TestWorld t;
  SceneObject* coin = t.Create("Coin");
  coin->transform.SetLocalEuler({0, 0, 90});  // lying on its side: the local up is the world's -x
  coin->AddComponent<CoinsRotation>()->speed = 0.5f;
  t.Advance(1);  // 90°
  const Vec3 forward = coin->transform.Rotation() * Vec3{0, 0, 1};
  EXPECT_NEAR(forward.y, 1, 1e-3f) << "a quarter turn about its own up axis";
}

}  // namespace
}  // namespace rr::test
