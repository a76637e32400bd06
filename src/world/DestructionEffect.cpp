/*
 * Takes a prop from damage through to destruction. TakeDamage and IncreaseHealth move
 * `currentHealth` and, with it, the smoke, fire and health bar; when a hit brings it to zero or
 * below, TriggerDestruction starts Sequence as a task. Sequence switches the colliders off, raises
 * the start event, throws the pieces, waits out the particles, destroys the object if asked to and
 * raises the end event. While either event runs, `raising_` points at the component that raised
 * it.
 */
#include "world/DestructionEffect.hpp"

#include "audio/AudioManager.hpp"
#include "platform/engine/core/Random.hpp"
#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/core/World.hpp"
#include "platform/physics/Collider.hpp"

#include <algorithm>
#include <cstdint>

namespace {

// Smoke and fire thresholds and the bar's full scale: absolute health values.
constexpr float kSmokeAt = 40;
constexpr float kFireAt = 25;
constexpr float kFullBar = 100;
constexpr float kBlastLift = 1;
constexpr float kSpinShare = 0.1f;

// Whole milliseconds of a duration in seconds, cut towards zero.
int64_t Millis(float seconds) { return static_cast<int64_t>(static_cast<double>(seconds) * 1000.0); }

}  // namespace

void DestructionEffect::OnStart() { Init(); }

// Overwrites whatever `currentHealth` was set to before the start.
void DestructionEffect::Init() { currentHealth = maxHealth; }

void DestructionEffect::TakeDamage() {
  currentHealth -= damageOnOneHit;
  if (useHealthBasedParticle) {
    // The two thresholds are tested separately, so one big hit can start both effects: from 45, a
    // hit of 25 leaves 20, which is below 40 and 25.
    if (currentHealth <= kSmokeAt && smokeParticle) smokeParticle->Play();
    if (currentHealth <= kFireAt && fireParticle) fireParticle->Play();
    if (healthBarCanvas) healthBarCanvas->SetActive(true);
    // The scale does not follow `maxHealth`: 30 health left shows as 0.3 whatever the maximum is.
    if (healthBarSlider) healthBarSlider->fillAmount = currentHealth / kFullBar;
  }
  if (currentHealth <= 0) TriggerDestruction();
}

void DestructionEffect::IncreaseHealth() {
  currentHealth += IncHealth;
  // The limits count on both sides: at exactly 40 a hit plays the smoke and a pickup stops it.
  if (currentHealth >= kSmokeAt && smokeParticle) smokeParticle->Stop();
  if (currentHealth >= kFireAt && fireParticle) fireParticle->Stop();
  // Set before the cap, so a pickup above full shows a full bar (the image draws it clamped).
  if (healthBarSlider) healthBarSlider->fillAmount = currentHealth / kFullBar;
  if (currentHealth >= maxHealth) currentHealth = maxHealth;
}

// The returned task is not kept, so nothing here waits for the sequence or stops it.
void DestructionEffect::TriggerDestruction() { Sequence(this); }

void DestructionEffect::Destroy() { rr::World::Current().Destroy(&Owner()); }

void DestructionEffect::PlaySounds() const {
  AudioManager* audio = AudioManager::instance.Get();
  if (!audio) return;
  for (const std::string& key : destructionSoundKey)
    if (!key.empty()) audio->PlaySFX(key);
}

void DestructionEffect::ThrowPieces() {
  // The offset is added along the world axes, so it does not turn with the object.
  const rr::Vec3 centre = Owner().transform.Position() + destructionOffset;
  for (const auto& ref : affectedObjects) {
    rr::RigidBody* piece = ref.Get();
    if (!piece) continue;
    // A kinematic body does not respond to forces, so the flag has to go before the impulse is
    // applied.
    piece->kinematic = false;
    piece->debris = true;
    piece->ApplyExplosion(destructionForce, centre, destructionRadius, kBlastLift, rr::ForceKind::Impulse);
    // A force of 500 gives 50, so the torque on each axis lies between -50 and 50.
    const float spin = destructionForce * kSpinShare;
    const float x = rr::Random::Range(-1.0f, 1.0f);
    const float y = rr::Random::Range(-1.0f, 1.0f);
    const float z = rr::Random::Range(-1.0f, 1.0f);
    piece->ApplyTorque(rr::Vec3{x, y, z} * spin, rr::ForceKind::Impulse);
  }
}

float DestructionEffect::LongestParticleDuration() const {
  // Stays 0 when the list is empty or holds only null references, and the sequence then skips its
  // first wait.
  float longest = 0;
  for (const auto& p : destructionParticles)
    if (p) longest = std::max(longest, p->duration);
  return longest;
}

// `self` is taken by value, so the coroutine's frame keeps its own reference through the waits.
// The component may be destroyed during each of them, which is why `self` is tested again before
// its next use.
rr::Task DestructionEffect::Sequence(rr::Ref<DestructionEffect> self) {
  if (!self) co_return;
  if (self->destructionSound) self->PlaySounds();
  for (rr::Collider* c : self->Owner().GetComponents<rr::Collider>()) c->SetEnabled(false);
  // Set before the event, so listeners already find the destruction marked as started.
  self->started_ = true;
  self->Raise(self->onDestructionStart);
  // A listener of the start event may have destroyed this prop.
  if (!self) co_return;
  for (const auto& p : self->destructionParticles)
    if (p) p->Play();
  self->ThrowPieces();

  // A wait of no whole millisecond is no wait: the sequence goes straight on, in this frame.
  if (const int64_t ms = Millis(self->LongestParticleDuration()); ms > 0) {
    co_await rr::Delay(ms);
    if (!self) co_return;
  }
  if (self->can_destroyAfterDestruction) {
    // A delay of 1.5 gives 1500 ms, while 0.0005 is cut to 0 and the object is destroyed without a
    // wait.
    if (const int64_t ms = Millis(self->destroyDelay); ms > 0) {
      co_await rr::Delay(ms);
      if (!self) co_return;
    }
    self->Destroy();
  }
  self->Raise(self->onDestructionEnd);
}

void DestructionEffect::Raise(rr::SceneEvent& event) {
  // Restored afterwards, so a prop destroyed by another's event does not hide the first.
  const rr::Ref<DestructionEffect> outer = raising_;
  // If A's event sets off B's, `raising_` goes from A to B, back to A, and then to what it held
  // before A.
  raising_ = this;
  event.Invoke();
  raising_ = outer;
}

// `Destroy` is published as well, and calling it by name removes the object without running the
// sequence.
void DestructionEffect::Reflect(rr::TypeBuilder<DestructionEffect>& t) {
  t.Field("maxHealth", &DestructionEffect::maxHealth)
      .Field("currentHealth", &DestructionEffect::currentHealth)
      .Field("damageOnOneHit", &DestructionEffect::damageOnOneHit)
      .Field("IncHealth", &DestructionEffect::IncHealth)
      .Field("healthBarCanvas", &DestructionEffect::healthBarCanvas)
      .Field("healthBarSlider", &DestructionEffect::healthBarSlider)
      .Field("useHealthBasedParticle", &DestructionEffect::useHealthBasedParticle)
      .Field("smokeParticle", &DestructionEffect::smokeParticle)
      .Field("fireParticle", &DestructionEffect::fireParticle)
      .Field("can_destroyAfterDestruction", &DestructionEffect::can_destroyAfterDestruction)
      .Field("destroyDelay", &DestructionEffect::destroyDelay)
      .Field("destructionRadius", &DestructionEffect::destructionRadius)
      .Field("destructionForce", &DestructionEffect::destructionForce)
      .Field("destructionOffset", &DestructionEffect::destructionOffset)
      .Field("destructionParticles", &DestructionEffect::destructionParticles)
      .Field("destructionSound", &DestructionEffect::destructionSound)
      .Field("destructionSoundKey", &DestructionEffect::destructionSoundKey)
      .Field("affectedObjects", &DestructionEffect::affectedObjects)
      .Field("onDestructionStart", &DestructionEffect::onDestructionStart)
      .Field("onDestructionEnd", &DestructionEffect::onDestructionEnd)
      .Op("TakeDamage", &DestructionEffect::TakeDamage)
      .Op("IncreaseHealth", &DestructionEffect::IncreaseHealth)
      .Op("TriggerDestruction", &DestructionEffect::TriggerDestruction)
      .Op("Destroy", &DestructionEffect::Destroy);
}
