// The two opponent truck prefabs on the test track: each chases the player's truck, a ram by
// the player backs it off and costs it a quarter of its health, the bar, smoke and fire show the
// damage, and the fourth hit blows it up and removes it.
#include "gameplay/LevelManager.hpp"
#include "platform/engine/presentation/ParticleSystem.hpp"
#include "platform/engine/scene/SceneLoader.hpp"
#include "platform/engine/ui/Image.hpp"
#include "platform/vehicle/AIDriver.hpp"
#include "unit/vehicle/TruckFixture.hpp"
#include "world/DestructionEffect.hpp"
#include "world/OpponentManager.hpp"
#include "world/VehicleOpponentManager.hpp"

#include <string>
#include <vector>

namespace rr::test {
namespace {

class OpponentTruckTest : public TruckFixture, public ::testing::WithParamInterface<int> {
 protected:
  // The test track's truck is the player's; the opponent starts 60 m ahead of it, facing it.
  void SetUp() override {
    TruckFixture::SetUp();
    lm = t.Create("Manager")->AddComponent<LevelManager>();
    lm->use_DefaultMode = lm->use_DefaultChallenge = lm->use_DefaultLevel = lm->use_DefaultPlayers = true;
    t.Step(1);
    lm->currentPlayer = truck;
    std::vector<std::string> errors;
    const std::string path = "prefabs/opponents/opponent_" + std::to_string(GetParam()) + ".json";
    auto prefab = SceneLoader::ReadPrefab(path, t.world().Assets(), errors);
    ASSERT_TRUE(prefab) << (errors.empty() ? path : errors.front());
    opponent = t.world().Spawn(Template::FromPrefab(prefab), Position() + Vec3{0, 0, 60}, Quat::Euler({0, 180, 0}));
    ASSERT_NE(opponent, nullptr);
    manager = opponent->GetComponent<VehicleOpponentManager>();
    fx = opponent->GetComponent<DestructionEffect>();
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(fx, nullptr);
  }
  float Apart() const {
    Vec3 d = opponent->transform.Position() - Position();
    d.y = 0;
    return Length(d);
  }

  LevelManager* lm = nullptr;
  SceneObject* opponent = nullptr;
  VehicleOpponentManager* manager = nullptr;
  DestructionEffect* fx = nullptr;
};

TEST_P(OpponentTruckTest, ChasesThePlayersTruck) {
  EXPECT_FALSE(opponent->CompareTag("Player")) << "the player's contact rules leave it alone";
  const OpponentManager* marker = opponent->GetComponent<OpponentManager>();
  ASSERT_NE(marker, nullptr);
  EXPECT_TRUE(marker->lookAt);
  t.Advance(8);
  EXPECT_EQ(manager->Target().Get(), truck);
  EXPECT_LT(Apart(), 15);
}

TEST_P(OpponentTruckTest, ARamBacksItOffAndFourHitsBlowItUp) {
  // The player's truck charges it.
  controller->playerControlled = false;
  auto* charge = truck->AddComponent<AIDriver>();
  charge->SetChaseTarget(opponent);
  charge->arriveDistance = 0;
  charge->planBraking = 50;
  bool backedOff = false;
  for (int i = 0; i < 600 && fx->currentHealth == 100; ++i) {
    t.Step(1);
    backedOff = backedOff || manager->IsReversing();
  }
  EXPECT_TRUE(backedOff || manager->IsReversing());
  EXPECT_EQ(fx->currentHealth, 75);
  ASSERT_TRUE(fx->healthBarCanvas);
  EXPECT_TRUE(fx->healthBarCanvas->ActiveSelf()) << "the bar shows from the first hit";
  EXPECT_FLOAT_EQ(fx->healthBarSlider->fillAmount, 0.75f);
  charge->SetEnabled(false);

  fx->TakeDamage();
  fx->TakeDamage();  // 25 left: smoking and burning
  EXPECT_TRUE(fx->smokeParticle->IsPlaying());
  EXPECT_TRUE(fx->fireParticle->IsPlaying());
  EXPECT_FALSE(fx->DestructionStarted());
  fx->TakeDamage();
  EXPECT_TRUE(fx->DestructionStarted());
  bool blast = false;
  for (const auto& p : fx->destructionParticles) blast = blast || (p && p->IsPlaying());
  EXPECT_TRUE(blast);
  t.Advance(1);
  EXPECT_FALSE(opponent->GetComponent<AIDriver>()->Enabled()) << "a wreck drives no more";
  const Ref<SceneObject> wreck = opponent;
  t.Advance(4);
  EXPECT_FALSE(wreck) << "removed after the blast";
}

INSTANTIATE_TEST_SUITE_P(BothPrefabs, OpponentTruckTest, ::testing::Values(0, 1));

}  // namespace
}  // namespace rr::test
