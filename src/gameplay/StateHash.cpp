/*
 * Folds the world's state into one number by passing a running hash through the Add helpers. Each
 * helper returns the new hash, which the next call must receive, so changing the order or the set
 * of calls changes the results.
 */
#include "gameplay/StateHash.hpp"

#include "platform/engine/core/Math.hpp"
#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/core/World.hpp"
#include "platform/engine/scene/KeyValueStore.hpp"
#include "platform/physics/RigidBody.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

uint64_t StateHash::AddBytes(uint64_t h, const void* data, size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) {
    // The XOR comes before the multiplication, as FNV-1a requires; the unsigned product wraps
    // modulo 2^64.
    h ^= p[i];
    h *= kPrime;
  }
  return h;
}

uint64_t StateHash::AddInt(uint64_t h, int64_t v) {
  const auto u = static_cast<uint64_t>(v);
  unsigned char bytes[8];
  // Shifting takes the low byte first whatever the host's byte order: 258 gives 2, 1, then six
  // zeros.
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(u >> (8 * i));
  return AddBytes(h, bytes, sizeof bytes);
}

uint64_t StateHash::AddString(uint64_t h, std::string_view s) {
  h = AddBytes(h, s.data(), s.size());
  const unsigned char end = 0;
  return AddBytes(h, &end, 1);
}

int64_t StateHash::Quantize(double v, double step) {
  // Infinities give 0 too, since converting them to an integer is undefined.
  if (!std::isfinite(v)) return 0;
  // With a step of 1e-4, 1.23456 becomes 12346.
  const double q = std::round(v / step);
  // Far outside any course: clamp rather than overflow.
  constexpr double kLimit = 9.0e18;
  return static_cast<int64_t>(std::clamp(q, -kLimit, kLimit));
}

uint64_t StateHash::Of(rr::World& world) {
  uint64_t h = kOffset;
  for (rr::SceneObject* o : world.ObjectsInOrder()) {
    if (!o->GetComponent<rr::RigidBody>()) continue;
    h = AddString(h, o->Name());
    h = AddInt(h, o->ActiveInHierarchy() ? 1 : 0);
    const rr::Vec3 p = o->transform.Position();
    for (float c : {p.x, p.y, p.z}) h = AddInt(h, Quantize(c, kPositionStep));
    rr::Quat q = o->transform.Rotation();
    const float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // An all-zero quaternion skips the division and is hashed as four zeros.
    if (len > 0) q = {q.x / len, q.y / len, q.z / len, q.w / len};
    if (q.w < 0) q = {-q.x, -q.y, -q.z, -q.w};
    for (float c : {q.x, q.y, q.z, q.w}) h = AddInt(h, Quantize(c, kRotationStep));
  }
  auto values = world.Store().All();
  // Sorting keeps the store's own order out of the hash.
  std::sort(values.begin(), values.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [key, value] : values) {
    h = AddString(h, key);
    h = AddString(h, rr::StoreKindName(value.kind));
    h = AddString(h, value.ToText());
  }
  return h;
}

std::string StateHash::Text(uint64_t hash) { return fmt::format("{:016x}", hash); }
