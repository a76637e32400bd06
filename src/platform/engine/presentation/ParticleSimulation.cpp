/*
 * Moves, ages and spawns one emitter's particles on a microsecond clock. Start resets the emission
 * time and fires the burst; Step then moves living particles, removes expired ones and emits what
 * the rate is due, all through Emit.
 */
#include "platform/engine/presentation/ParticleSimulation.hpp"

#include <algorithm>
#include <cmath>

namespace rr {

void ParticleSimulation::Start(const ParticleParams& p) {
  emitting_ = true;
  emitUs_ = 0;
  carry_ = 0;
  if (p.burst > 0) Emit(p.burst, p);
}

// Emission and the clocks carry on; only particles and the owed fraction go.
void ParticleSimulation::Clear() {
  particles_.clear();
  carry_ = 0;
}

void ParticleSimulation::Emit(int count, const ParticleParams& p) {
  Vec3 dir = Normalize(p.direction);
  if (LengthSquared(dir) == 0) dir = {0, 1, 0};
  // Two axes across the direction, for the cone.
  Vec3 side = Normalize(Cross(dir, std::fabs(dir.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0}));
  Vec3 up = Cross(side, dir);
  float spread = std::clamp(p.spread, 0.0f, 180.0f) * kDeg2Rad;
  // Births beyond the limit are dropped, not postponed.
  for (int i = 0; i < count && int(particles_.size()) < std::max(0, p.maxParticles); ++i) {
    // Uniform over the spherical cap of the cone.
    float cosMax = std::cos(spread);
    // Drawing the cosine evenly spreads directions evenly by area. Spread 0 gives c = 1, straight
    // ahead; 180 covers the whole sphere.
    float c = rng_.Float(cosMax, 1.0f);
    float s = std::sqrt(std::max(0.0f, 1 - c * c));
    float a = rng_.Float(0, 2 * kPi);
    Vec3 d = dir * c + (side * std::cos(a) + up * std::sin(a)) * s;
    Particle q;
    q.position = p.origin;
    if (p.box.x > 0 || p.box.y > 0 || p.box.z > 0)
      q.position += Vec3{rng_.Float(-0.5f, 0.5f) * p.box.x, rng_.Float(-0.5f, 0.5f) * p.box.y,
                         rng_.Float(-0.5f, 0.5f) * p.box.z};
    q.velocity = d * p.speed;
    q.bornUs = clockUs_;
    q.lifetimeUs = p.lifetime > 0 ? static_cast<int64_t>(std::llround(double(p.lifetime) * 1e6)) : 0;
    q.size = p.size;
    q.color = p.color;
    q.streak = std::max(0.0f, p.streak);
    particles_.push_back(q);
  }
}

void ParticleSimulation::Step(int64_t dtUs, const ParticleParams& p) {
  if (dtUs <= 0) return;
  float dt = float(double(dtUs) / 1e6);
  clockUs_ += dtUs;
  for (Particle& q : particles_) {
    q.velocity.y -= p.gravity * dt;
    q.position += q.velocity * dt;
  }
  // A lifetime of 0 lasts until the next step.
  std::erase_if(particles_, [&](const Particle& q) { return clockUs_ - q.bornUs >= q.lifetimeUs; });
  if (!emitting_) return;
  int64_t emitFor = dtUs;
  emitUs_ += dtUs;
  int64_t durationUs = static_cast<int64_t>(std::llround(double(std::max(0.0f, p.duration)) * 1e6));
  if (!p.looping && emitUs_ >= durationUs) {
    // Only time before the end counts: a 0.1 s step reaching 1.05 s of a 1 s duration emits for
    // 0.05 s.
    emitFor = std::max<int64_t>(0, dtUs - (emitUs_ - durationUs));
    emitting_ = false;
  }
  carry_ += double(std::max(0.0f, p.rate)) * double(emitFor) / 1e6;
  // The small allowance keeps rates like 10 a second from losing a particle to rounding.
  int n = static_cast<int>(std::floor(carry_ + 1e-6));
  carry_ -= n;
  // Emitting last means newborns are first moved on the next step.
  Emit(n, p);
}

}  // namespace rr
