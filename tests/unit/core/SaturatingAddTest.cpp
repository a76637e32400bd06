// Coin sums stop at the int32 limits, whatever the size of the amount.
#include "core/SaturatingAdd.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

// Each row is a value, an amount and the clamped sum. The rows with kMax64 and kMin64 are the
// strict ones: kMax + kMax64 leaves the int64 range as well, so widening the value to 64 bits,
// adding and then clamping would overflow before the clamp. Plain sums inside the range stay
// exact: kMin + kMax is -1.
TEST(SaturatingAddTest, SumsStopAtTheInt32Limits) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  constexpr int64_t kMax64 = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin64 = std::numeric_limits<int64_t>::min();
  struct Case {
    int32_t value;
    int64_t amount;
    int32_t sum;
  };
  for (Case c : {Case{500, 150, 650}, Case{500, -700, -200}, Case{kMax, 598, kMax}, Case{kMax - 1, 1, kMax},
                 Case{kMax, -1, kMax - 1}, Case{kMin, -1, kMin}, Case{kMin + 1, -1, kMin}, Case{kMin, kMax, -1},
                 Case{0, int64_t{kMax} * 2, kMax}, Case{kMax, kMax64, kMax}, Case{kMin, kMin64, kMin},
                 Case{kMax, kMin64, kMin}, Case{kMin, kMax64, kMax}}) {
    EXPECT_EQ(SaturatingAdd(c.value, c.amount), c.sum) << c.value << " + " << c.amount;
  }
}

}  // namespace
