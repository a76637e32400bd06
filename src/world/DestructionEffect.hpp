// A prop, obstacle or truck the player can smash: health that hits take away and heart pickups
// give back, an optional world-space health bar with smoke and fire that follow the damage,
// and a destruction sequence.
//
// Hits and hearts arrive through the object's trigger zone (TriggerManager): its scene events
// call TakeDamage, and a "heart" entering the zone calls IncreaseHealth. With
// useHealthBasedParticle a hit also plays the smoke at health 40 and below, the fire at 25 and
// below, shows the bar and fills it to health / 100 (absolute values, whatever maxHealth is).
// A hit that leaves health at or below 0 starts the sequence, and so does every later one.
//
// The sequence is a task, not a routine: it goes on while the component is switched off and
// ignores the time scale. It plays the destruction sounds, switches the object's own colliders
// off, raises onDestructionStart, plays the destruction particles, throws the loose pieces of
// affectedObjects away from the object's position + destructionOffset with a random spin (as
// debris, which meets everything but other debris), then waits (real time) as long as the
// longest particle system's duration, then, when the
// object is to be removed, destroyDelay more before it removes the object; onDestructionEnd
// follows. An object that is gone when a wait ends stops its sequence quietly.
//
// Every sequence raises onDestructionStart and onDestructionEnd, also one restarted by a hit
// after the first destruction. While it raises them, Raising() names the prop, so that a
// listener that must count a prop once (the task counter) can tell a prop it has seen.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/Math.hpp"
#include "platform/engine/core/SceneEvent.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/presentation/ParticleSystem.hpp"
#include "platform/engine/time/Task.hpp"
#include "platform/engine/ui/Image.hpp"
#include "platform/physics/RigidBody.hpp"

#include <string>
#include <vector>

class DestructionEffect : public rr::Component {
 public:
  float maxHealth = 100;
  float currentHealth = 100;  // maxHealth again when the component starts
  float damageOnOneHit = 20;
  float IncHealth = 20;
  rr::Ref<rr::SceneObject> healthBarCanvas;  // hidden until the first hit
  rr::Ref<rr::Image> healthBarSlider;        // a filled image
  bool useHealthBasedParticle = false;
  rr::Ref<rr::ParticleSystem> smokeParticle;
  rr::Ref<rr::ParticleSystem> fireParticle;
  bool can_destroyAfterDestruction = false;
  float destroyDelay = 0;  // seconds of real time
  float destructionRadius = 5;
  float destructionForce = 50;
  rr::Vec3 destructionOffset{0, 1, 0};  // world axes, from the object's position
  std::vector<rr::Ref<rr::ParticleSystem>> destructionParticles;
  bool destructionSound = false;
  std::vector<std::string> destructionSoundKey;
  std::vector<rr::Ref<rr::RigidBody>> affectedObjects;
  rr::SceneEvent onDestructionStart;
  rr::SceneEvent onDestructionEnd;

  void OnStart() override;

  void TakeDamage();
  void IncreaseHealth();
  // Starts the sequence and returns at once.
  void TriggerDestruction();
  // Removes the object at the end of the frame.
  void Destroy();

  // True once a sequence has started (and raised onDestructionStart).
  bool DestructionStarted() const { return started_; }

  // The prop whose onDestructionStart or onDestructionEnd is being raised; null otherwise.
  static DestructionEffect* Raising() { return raising_.Get(); }

  static void Reflect(rr::TypeBuilder<DestructionEffect>& t);

 private:
  void Init();
  static rr::Task Sequence(rr::Ref<DestructionEffect> self);
  void PlaySounds() const;
  void ThrowPieces();
  float LongestParticleDuration() const;

  // Raises one of the two events with Raising() naming this prop.
  void Raise(rr::SceneEvent& event);

  static inline rr::Ref<DestructionEffect> raising_;
  bool started_ = false;
};
