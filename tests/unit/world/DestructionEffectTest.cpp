// A prop's health, its smoke, fire and bar, hearts, and the destruction sequence: real-time
// waits that ignore the time scale, removal, the blast, and the events raised by every sequence.
#include "platform/engine/presentation/ParticleSystem.hpp"
#include "platform/engine/time/Clock.hpp"
#include "platform/engine/ui/Image.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/physics/RigidBody.hpp"
#include "support/TestWorld.hpp"
#include "world/DestructionEffect.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace rr::test {
namespace {

// A prop with a collider, smoke, fire, a hidden health bar and one destruction effect that
// emits for `burnSeconds`; its component has started (full health).
struct Prop {
  // The component is wired up completely before the single step at the end, so it starts with its
  // particles, bar and listeners in place. The listeners capture this, so a Prop must stay where
  // it was built and not be copied or moved.
  explicit Prop(float burnSeconds = 1.5f) {
    object = t.Create("Prop");
    object->AddComponent<Collider>();
    fx = object->AddComponent<DestructionEffect>();
    fx->useHealthBasedParticle = true;
    fx->smokeParticle = smoke = Particles("Smoke", 5);
    fx->fireParticle = fire = Particles("Fire", 5);
    bar = t.Create("Bar", object);
    bar->SetActive(false);
    fx->healthBarCanvas = bar;
    fx->healthBarSlider = fill = t.Create("Fill", bar)->AddComponent<Image>();
    // The empty first slot makes every test that keeps this list also check that a null entry is
    // passed over and the one after it still plays.
    fx->destructionParticles = {nullptr, blast = Particles("Blast", burnSeconds)};
    fx->onDestructionStart.AddListener([this] { ++starts; });
    fx->onDestructionEnd.AddListener([this] { ++ends; });
    t.Step(1);
  }
  ParticleSystem* Particles(const char* name, float duration) {
    auto* p = t.Create(name, object)->AddComponent<ParticleSystem>();
    p->playOnEnable = false;
    p->looping = false;
    p->duration = duration;
    p->Stop();  // it started when it was added
    return p;
  }
  // No frame passes between the hits, so they all land at the same moment of game time.
  void Hit(int times) {
    for (int i = 0; i < times; ++i) fx->TakeDamage();
  }

  // The pointers below refer to objects living in this world and don't own them; once the prop is
  // removed, only the counters may still be read.
  TestWorld t;
  SceneObject* object = nullptr;
  DestructionEffect* fx = nullptr;
  ParticleSystem* smoke = nullptr;
  ParticleSystem* fire = nullptr;
  ParticleSystem* blast = nullptr;
  SceneObject* bar = nullptr;
  Image* fill = nullptr;
  int starts = 0;
  int ends = 0;
};

TEST(DestructionEffectTest, DefaultHealthTableBringsSmokeAtFortyFireAtTwentyAndTheEndAtZero) {
  Prop p;
  EXPECT_EQ(p.fx->currentHealth, 100);
  struct Row {
    float health;
    bool smoke, fire;
    float bar;
    int starts;
  };
  // The rows build on one another, since the same prop takes one hit of 20 per row: 100 - 20 = 80,
  // then 60, and so on. Smoke is still off at 60 and fire still off at 40.
  const Row rows[] = {{80, false, false, 0.8f, 0},
                      {60, false, false, 0.6f, 0},
                      {40, true, false, 0.4f, 0},
                      {20, true, true, 0.2f, 0},
                      {0, true, true, 0.0f, 1}};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i + 1);
    const Row& r = rows[i];
    p.fx->TakeDamage();
    EXPECT_FLOAT_EQ(p.fx->currentHealth, r.health);
    EXPECT_EQ(p.smoke->IsPlaying(), r.smoke);
    EXPECT_EQ(p.fire->IsPlaying(), r.fire);
    EXPECT_TRUE(p.bar->ActiveSelf()) << "the bar shows from the first hit";
    EXPECT_NEAR(p.fill->fillAmount, r.bar, 1e-6f);
    EXPECT_EQ(p.starts, r.starts);
  }
  EXPECT_TRUE(p.blast->IsPlaying());
  EXPECT_FALSE(p.object->GetComponent<Collider>()->Enabled()) << "a prop being destroyed takes no more contacts";
}

TEST(DestructionEffectTest, HeartsHealUpToMaxHealthAndStopSmokeAndFire) {
  struct Case {
    float before, after, bar;
  };
  // A heart adds 20: 20 becomes 40 and the bar 0.4, while 90 would become 110 and is held at 100.
  // The bar's 1.1 is 110 / 100, the sum before the cap.
  for (Case c : {Case{20, 40, 0.4f}, Case{90, 100, 1.1f}}) {
    SCOPED_TRACE(c.before);
    Prop p;
    p.Hit(4);  // 20: smoke and fire
    // Health is written directly, which leaves the smoke and fire from the four hits playing, so
    // the case at 90 also has something to stop.
    p.fx->currentHealth = c.before;
    p.fx->IncreaseHealth();
    EXPECT_FLOAT_EQ(p.fx->currentHealth, c.after);
    EXPECT_NEAR(p.fill->fillAmount, c.bar, 1e-6f) << "above 1 draws as a full bar";
    EXPECT_FALSE(p.smoke->IsPlaying());
    EXPECT_FALSE(p.fire->IsPlaying());
  }
}

TEST(DestructionEffectTest, WithTheParticleSwitchOffHitsChangeOnlyHealthAndStillDestroy) {
  Prop p(0);
  p.fx->useHealthBasedParticle = false;
  p.fx->can_destroyAfterDestruction = true;
  p.Hit(4);
  EXPECT_FLOAT_EQ(p.fx->currentHealth, 20);
  EXPECT_FALSE(p.smoke->IsPlaying());
  EXPECT_FALSE(p.fire->IsPlaying());
  EXPECT_FALSE(p.bar->ActiveSelf());
  EXPECT_FLOAT_EQ(p.fill->fillAmount, 1);
  // A Ref turns false when its object is removed, whereas the plain pointer in the Prop would be
  // left dangling.
  Ref<SceneObject> ref = p.object;
  p.fx->TakeDamage();
  EXPECT_EQ(p.starts, 1);
  p.t.Step(1);
  EXPECT_FALSE(ref) << "removed at the end of the frame";
}

TEST(DestructionEffectTest, RealTimeWaitsRunWhileTheGameIsFrozen) {
  Prop p(1.5f);
  p.fx->can_destroyAfterDestruction = true;
  p.fx->destroyDelay = 0.5f;
  Ref<SceneObject> ref = p.object;
  // Time is frozen before the trigger, so the whole sequence has to run on real time.
  Clock::SetScale(0);
  const double frozenAt = Clock::GameTime();
  p.fx->TriggerDestruction();
  // Removal is due at 1.5 + 0.5 = 2.0 s: 1.9 s stops just short of it, and the next 0.2 s reaches
  // 2.1 s.
  p.t.Advance(1.9);
  EXPECT_TRUE(ref) << "1.5 s of effects and 0.5 s more before removal";
  EXPECT_EQ(p.ends, 0);
  p.t.Advance(0.2);
  EXPECT_FALSE(ref);
  EXPECT_EQ(p.ends, 1);
  EXPECT_EQ(Clock::GameTime(), frozenAt) << "no game time passed";
}

TEST(DestructionEffectTest, NoParticlesGoStraightToTheEnd) {
  for (bool remove : {true, false}) {
    SCOPED_TRACE(remove);
    Prop p;
    // Clearing drops the null slot as well, so the list is truly empty.
    p.fx->destructionParticles.clear();
    p.fx->can_destroyAfterDestruction = remove;
    Ref<SceneObject> ref = p.object;
    p.fx->TriggerDestruction();
    EXPECT_EQ(p.starts, 1);
    // Both events are raised inside the trigger call, before any frame runs; only the removal
    // needs the step that follows.
    EXPECT_EQ(p.ends, 1) << "no wait at all";
    p.t.Step(1);
    EXPECT_EQ(static_cast<bool>(ref), !remove) << "a wreck stays";
  }
}

TEST(DestructionEffectTest, FurtherHitsReplayTheDestructionWithItsEvents) {
  Prop p(1);
  std::vector<DestructionEffect*> raisedBy;
  p.fx->onDestructionStart.AddListener([&] { raisedBy.push_back(DestructionEffect::Raising()); });
  p.fx->onDestructionEnd.AddListener([&] { raisedBy.push_back(DestructionEffect::Raising()); });
  // The fifth hit brings health to 0 and starts the first sequence, whose effects last 1 s.
  p.Hit(5);
  p.t.Advance(0.5);
  // The blast is stopped by hand halfway through, so finding it playing after the next hit proves
  // a replay and not the tail of the first run.
  p.blast->Stop();
  p.fx->TakeDamage();
  EXPECT_FLOAT_EQ(p.fx->currentHealth, -20) << "health keeps falling";
  EXPECT_TRUE(p.blast->IsPlaying()) << "the effects play again";
  EXPECT_EQ(p.starts, 2);
  // The sequences overlap: the first ends 1 s after its start and the second 0.5 s later, both
  // within these 2 s. Two starts and two ends give the four entries expected in raisedBy.
  p.t.Advance(2);
  EXPECT_EQ(p.ends, 2) << "every sequence raises both events";
  EXPECT_EQ(raisedBy, std::vector<DestructionEffect*>(4, p.fx)) << "the raising prop is named to its listeners";
  EXPECT_EQ(DestructionEffect::Raising(), nullptr);
}

TEST(DestructionEffectTest, AnObjectGoneDuringAWaitEndsTheSequenceQuietly) {
  Prop p(1);
  p.fx->can_destroyAfterDestruction = true;
  p.fx->TriggerDestruction();
  p.t.Advance(0.5);
  // The object goes at 0.5 s, in the middle of the 1 s wait; the 2 s that follow run well past the
  // moment the end event would have been raised.
  p.t.world().Destroy(p.object);
  p.t.Advance(2);
  EXPECT_EQ(p.starts, 1);
  EXPECT_EQ(p.ends, 0);
}

TEST(DestructionEffectTest, TheBlastFreesAndThrowsTheLoosePieces) {
  Prop p(0);
  // Without gravity, any speed the piece gains comes from the blast.
  PhysicsWorld::Of(p.t.world()).SetGravity({0, 0, 0});
  SceneObject* piece = p.t.Create("Piece");
  // The piece lies mostly along x from the prop, so a push away from it shows as positive x
  // velocity.
  piece->transform.SetPosition({2, 1, 0});
  piece->AddComponent<Collider>();
  auto* body = piece->AddComponent<RigidBody>();
  body->kinematic = true;
  p.fx->affectedObjects = {nullptr, body};
  // This frame passes with the piece still kinematic, so its release below is the work of the
  // trigger.
  p.t.Step(1);
  p.fx->TriggerDestruction();
  EXPECT_FALSE(body->kinematic);
  // The release is visible as soon as the trigger returns, but the speeds are read only after
  // physics has had frames to run.
  p.t.Step(2);
  EXPECT_GT(body->Velocity().x, 0.5f) << "away from the prop";
  EXPECT_GT(Length(body->AngularVelocity()), 0) << "with a spin";
}

}  // namespace
}  // namespace rr::test
