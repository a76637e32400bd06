// Coin sums: a balance plus an amount, held at the int32 limits instead of wrapping around (a
// balance at the top that earns more stays at the top). Every writer of "totalCash" adds with it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

inline int32_t SaturatingAdd(int32_t value, int64_t amount) {
  // Any amount past +-2^33 lands on a limit anyway; clamping it first keeps the sum in range.
  constexpr int64_t kReach = int64_t{1} << 33;
  const int64_t sum = int64_t{value} + std::clamp(amount, -kReach, kReach);
  return static_cast<int32_t>(
      std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}
