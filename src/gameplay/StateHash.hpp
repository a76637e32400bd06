// A fingerprint of a run's final state, printed at the end of a headless run so that two runs
// can be compared: the same build, data, seed and input give the same value; a changed input
// that changes where anything ends up, or what is saved, gives another.
//
// FNV-1a, 64 bits, over, in this order:
//  1. every object that carries a RigidBody, in creation order (inactive ones too): its name,
//     whether it is active, its world position in steps of 0.1 mm and its world rotation as a
//     unit quaternion in steps of 1e-5 (sign chosen so that w >= 0, as q and -q are one turn),
//     each number as a little-endian 64-bit integer;
//  2. every saved value, sorted by key: the key, its kind and its value as text.
// Strings end with a 0 byte, so neighbouring fields cannot run into each other. Rounding to
// fixed steps keeps the value independent of float noise far below what the eye could see.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rr {
class World;
}

class StateHash {
 public:
  static constexpr uint64_t kOffset = 14695981039346656037ull;
  static constexpr uint64_t kPrime = 1099511628211ull;

  // The fingerprint of the world's bodies and saved values.
  static uint64_t Of(rr::World& world);
  // Sixteen lower-case hex digits.
  static std::string Text(uint64_t hash);

  // The steps the numbers are taken in.
  static constexpr double kPositionStep = 1e-4;  // metres
  static constexpr double kRotationStep = 1e-5;

  // Building blocks, also for tests.
  static uint64_t AddBytes(uint64_t h, const void* data, size_t size);
  static uint64_t AddInt(uint64_t h, int64_t v);
  static uint64_t AddString(uint64_t h, std::string_view s);
  // `v` / `step`, rounded to the nearest integer; 0 for a value that is not a number.
  static int64_t Quantize(double v, double step);
};
