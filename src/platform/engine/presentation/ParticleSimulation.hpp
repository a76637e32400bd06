// The particles of one emitter, simulated on the CPU so tests can count them. While emitting,
// particles are born at `rate` a second (fractions carry over between frames) plus `burst` at
// the start, at the origin, flying within `spread` degrees of the direction at `speed`, and
// live `lifetime` seconds under `gravity` (pulling along -Y). Emission ends after `duration`
// unless looping; living particles fly on until they die. Each emitter draws from its own
// random source, so adding an effect never changes the game's random numbers.
#pragma once

#include "platform/engine/core/Math.hpp"
#include "platform/engine/core/Random.hpp"

#include <cstdint>
#include <vector>

namespace rr {

struct Particle {
  Vec3 position;
  Vec3 velocity;
  int64_t bornUs = 0;  // on the emitter's own clock
  int64_t lifetimeUs = 1000000;
  float size = 1;
  Color color;
  float streak = 0;  // seconds of its motion drawn behind it as a streak (0: a round spot)
};

struct ParticleParams {
  float duration = 5;
  bool looping = true;
  float rate = 10;
  int burst = 0;
  float lifetime = 5;
  float speed = 5;
  float size = 1;
  Color color = Color::White();
  float gravity = 0;
  float spread = 25;  // degrees from the direction
  int maxParticles = 1000;
  Vec3 origin;
  Vec3 direction{0, 1, 0};
  Vec3 box{0, 0, 0};  // particles are born anywhere in this box around the origin (world axes)
  float streak = 0;
};

class ParticleSimulation {
 public:
  explicit ParticleSimulation(uint64_t seed = 1) : rng_(seed) {}

  void Start(const ParticleParams& p);
  void StopEmitting() { emitting_ = false; }
  void Clear();
  // Time is whole microseconds, so emission and lifetimes end on exact frames.
  void Step(int64_t dtUs, const ParticleParams& p);
  // Nothing to move and nothing to emit: a step only advances the clock, so it needs no
  // parameters (which cost the owner's world pose to make).
  bool Idle() const { return !emitting_ && particles_.empty(); }
  void StepIdle(int64_t dtUs) {
    if (dtUs > 0) clockUs_ += dtUs;
  }
  void Emit(int count, const ParticleParams& p);

  bool Emitting() const { return emitting_; }
  size_t Count() const { return particles_.size(); }
  const std::vector<Particle>& Particles() const { return particles_; }
  // Seconds since emission started, and a particle's age.
  float Time() const { return float(double(emitUs_) / 1e6); }
  float Age(const Particle& q) const { return float(double(clockUs_ - q.bornUs) / 1e6); }

 private:
  std::vector<Particle> particles_;
  RandomSource rng_;
  int64_t clockUs_ = 0;  // since the emitter was made
  int64_t emitUs_ = 0;   // since emission started
  double carry_ = 0;
  bool emitting_ = false;
};

// The emitter components (world and UI) author the same settings under the same field names;
// these read them into the simulation's parameters and reflect them in one place.
template <class Emitter>
ParticleParams ParticleParamsOf(const Emitter& e, float rate, Vec3 origin, Vec3 direction) {
  ParticleParams p;
  p.duration = e.duration;
  p.looping = e.looping;
  p.rate = rate;
  p.burst = e.burst;
  p.lifetime = e.lifetime;
  p.speed = e.speed;
  p.size = e.size;
  p.color = e.color;
  p.gravity = e.gravity;
  p.spread = e.spread;
  p.maxParticles = e.maxParticles;
  p.origin = origin;
  p.direction = direction;
  return p;
}

template <class Emitter, class Builder>
Builder& ReflectParticleSettings(Builder& t) {
  return t.Field("duration", &Emitter::duration)
      .Field("looping", &Emitter::looping)
      .Field("playOnEnable", &Emitter::playOnEnable)
      .Field("burst", &Emitter::burst)
      .Field("lifetime", &Emitter::lifetime)
      .Field("speed", &Emitter::speed)
      .Field("size", &Emitter::size)
      .Field("color", &Emitter::color)
      .Field("gravity", &Emitter::gravity)
      .Field("spread", &Emitter::spread)
      .Field("maxParticles", &Emitter::maxParticles)
      .Field("seed", &Emitter::seed);
}

}  // namespace rr
