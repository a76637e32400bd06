// The game's random source: seeded once per run (--seed), so a headless run with the same
// seed and input repeats exactly. The generator is xoshiro256**, the same on every platform.
#pragma once

#include <cstdint>

namespace rr {

class RandomSource {
 public:
  explicit RandomSource(uint64_t seed = 1) { Seed(seed); }
  void Seed(uint64_t seed);
  uint64_t Next();
  // Uniform integer in [lo, hi], both inclusive.
  int IntInclusive(int lo, int hi);
  // Uniform float in [lo, hi).
  float Float(float lo, float hi);

 private:
  uint64_t s_[4]{};
};

class Random {
 public:
  // Integer from `lo` to `hi`, both inclusive.
  static int Range(int lo, int hiInclusive);
  // Float in [lo, hi).
  static float Range(float lo, float hi);
  // Float in [0, 1).
  static float Value();
};

// A well-mixed 32-bit integer hash (multiply-xorshift rounds): value noise for generated
// textures, which must not draw from the game's random source.
inline uint32_t MixBits(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}

}  // namespace rr
