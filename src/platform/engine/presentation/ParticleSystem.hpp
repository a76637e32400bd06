// A particle effect in the world (dust, rocks, smoke, fire, confetti, boost flames), simulated
// on scaled time from its object's position along its object's up axis (see
// ParticleSimulation.hpp). Play, Stop and Clear also act on the particle systems of the
// objects below it, as one effect. Playing a system that plays does nothing; switching it off
// clears it. IsPlaying is true while it emits; IsAlive while it emits or particles live.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/presentation/ParticleSimulation.hpp"

namespace rr {

class ParticleSystem : public Component {
 public:
  float duration = 5;  // seconds of emission per play (the main duration)
  bool looping = true;
  bool playOnEnable = true;
  float emissionRate = 10;  // particles a second
  int burst = 0;
  float lifetime = 5;
  float speed = 5;
  float size = 1;
  Color color = Color::White();
  float gravity = 0;
  float spread = 25;
  int maxParticles = 1000;
  int seed = 1;
  Vec3 emissionBox{0, 0, 0};  // metres, world axes, around the object; zero: from its position
  float streak = 0;           // seconds of each particle's motion drawn as its streak (rain)

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  void Play();
  void Stop();
  void Clear();
  void Emit(int count);
  void SetEmissionRate(float rate) { emissionRate = rate; }
  bool IsPlaying() const { return sim_.Emitting(); }
  bool IsAlive() const { return sim_.Emitting() || sim_.Count() > 0; }
  int ParticleCount() const { return static_cast<int>(sim_.Count()); }
  const std::vector<Particle>& Particles() const { return sim_.Particles(); }

  static void Reflect(TypeBuilder<ParticleSystem>& t);

 private:
  ParticleParams Params() const;
  void PlayOwn();
  ParticleSimulation sim_{1};
  bool seeded_ = false;
};

}  // namespace rr
