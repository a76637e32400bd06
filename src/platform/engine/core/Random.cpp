/*
 * Seeds and steps the generator and turns its 64-bit output into ranged numbers. The Random
 * helpers draw from the current world's single source, so adding or reordering a draw changes
 * every later result.
 */
#include "platform/engine/core/Random.hpp"

#include "platform/engine/core/World.hpp"

namespace rr {

static uint64_t SplitMix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

static uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

void RandomSource::Seed(uint64_t seed) {
  uint64_t x = seed;
  // Expanding the seed keeps the state from being all zero, which the generator could never leave,
  // even for seed 0.
  for (auto& s : s_) s = SplitMix(x);
}

uint64_t RandomSource::Next() {
  uint64_t result = Rotl(s_[1] * 5, 7) * 9;
  uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = Rotl(s_[3], 45);
  return result;
}

int RandomSource::IntInclusive(int lo, int hi) {
  // An empty or single-value range consumes no draw.
  if (hi <= lo) return lo;
  uint64_t span = uint64_t(int64_t(hi) - int64_t(lo)) + 1;
  // Rejection keeps the distribution exactly uniform.
  uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  uint64_t v;
  do v = Next();
  while (v >= limit);
  return static_cast<int>(int64_t(lo) + int64_t(v % span));
}

float RandomSource::Float(float lo, float hi) {
  // The top 24 bits fit a float exactly, so u stays below 1.
  float u = float(Next() >> 40) * (1.0f / 16777216.0f);
  return lo + (hi - lo) * u;
}

int Random::Range(int lo, int hiInclusive) { return World::Current().Rng().IntInclusive(lo, hiInclusive); }
float Random::Range(float lo, float hi) { return World::Current().Rng().Float(lo, hi); }
float Random::Value() { return World::Current().Rng().Float(0, 1); }

}  // namespace rr
