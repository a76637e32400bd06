/*
 * Drives a ParticleSimulation from a component's settings and its object's pose. Update steps it
 * with fresh parameters each frame, so changed settings and movement affect later births. Play,
 * Stop and Clear reach down the hierarchy, while Emit and the enable hooks act on this system
 * alone.
 */
#include "platform/engine/presentation/ParticleSystem.hpp"

#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/core/World.hpp"

namespace rr {

// Adds the box and streak, which the shared helper leaves at their defaults.
ParticleParams ParticleSystem::Params() const {
  ParticleParams p = ParticleParamsOf(*this, emissionRate, GetTransform().Position(), GetTransform().Up());
  p.box = emissionBox;
  p.streak = streak;
  return p;
}

void ParticleSystem::OnEnable() {
  if (playOnEnable) PlayOwn();
}

void ParticleSystem::OnDisable() {
  sim_.StopEmitting();
  sim_.Clear();
}

void ParticleSystem::Update() {
  const int64_t dtUs = World::Current().Clock().deltaUs;
  // An idle system still advances its clock but skips building parameters.
  if (sim_.Idle()) sim_.StepIdle(dtUs);
  else sim_.Step(dtUs, Params());
}

void ParticleSystem::PlayOwn() {
  // Done once per component, so later plays continue the random sequence instead of repeating it.
  if (!seeded_) {
    // The seed is read from the data on first play, after the fields are written.
    sim_ = ParticleSimulation(uint64_t(seed));
    seeded_ = true;
  }
  // Restarting a playing system would fire its burst again.
  if (!sim_.Emitting()) sim_.Start(Params());
}

void ParticleSystem::Play() {
  for (ParticleSystem* s : Owner().GetComponentsInChildren<ParticleSystem>())
    if (s->IsActiveAndEnabled()) s->PlayOwn();
}

void ParticleSystem::Stop() {
  for (ParticleSystem* s : Owner().GetComponentsInChildren<ParticleSystem>(true)) s->sim_.StopEmitting();
}

void ParticleSystem::Clear() {
  for (ParticleSystem* s : Owner().GetComponentsInChildren<ParticleSystem>(true)) s->sim_.Clear();
}

void ParticleSystem::Emit(int count) {
  // Works without playing; the particles still move, as the simulation is then no longer idle.
  if (count > 0) sim_.Emit(count, Params());
}

void ParticleSystem::Reflect(TypeBuilder<ParticleSystem>& t) {
  ReflectParticleSettings<ParticleSystem>(t)
      .Field("emissionRate", &ParticleSystem::emissionRate)
      .Field("emissionBox", &ParticleSystem::emissionBox)
      .Field("streak", &ParticleSystem::streak)
      .Op("Play", &ParticleSystem::Play)
      .Op("Stop", &ParticleSystem::Stop)
      .Op("Clear", &ParticleSystem::Clear)
      .Op("Emit", &ParticleSystem::Emit)
      .Op("SetEmissionRate", &ParticleSystem::SetEmissionRate);
}

}  // namespace rr
