// Frame-time statistics in constant memory against the exact figures of the same frames.
#include "platform/engine/time/FrameTimeStats.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

namespace rr {
namespace {

// The nearest-rank percentile of the full list, as a run used to compute it.
double ExactPercentile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  size_t rank = static_cast<size_t>(std::ceil(q * double(v.size())));
  return v[std::min(v.size(), std::max<size_t>(rank, 1)) - 1];
}

TEST(FrameTimeStatsTest, PercentilesStayWithinOnePercentOfTheExactValue) {
  std::mt19937 rng(7);
  struct Case {
    const char* name;
    int frames;
    std::function<double(int)> frameMs;
  };
  const Case cases[] = {
      {"steady 60 Hz with jitter", 5000,
       [&](int) { return 16.6 + std::uniform_real_distribution<double>(-0.5, 0.5)(rng); }},
      {"uniform 1 to 1000 ms", 1000, [](int i) { return double(i + 1); }},
      {"mostly fast, a tail of stalls", 10000,
       [&](int i) { return i % 100 < 93 ? 2.0 : std::uniform_real_distribution<double>(40, 400)(rng); }},
      {"headless microsecond frames", 20000, [&](int) { return std::exponential_distribution<double>(50.0)(rng); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FrameTimeStats stats;
    std::vector<double> all;
    for (int i = 0; i < c.frames; ++i) {
      double ms = c.frameMs(i);
      all.push_back(ms);
      stats.Add(ms);
    }
    double sum = 0;
    for (double v : all) sum += v;
    EXPECT_EQ(stats.Count(), c.frames);
    EXPECT_NEAR(stats.Mean(), sum / double(all.size()), 1e-9 * sum);
    for (double q : {0.5, 0.95, 0.99}) {
      double exact = ExactPercentile(all, q);
      EXPECT_NEAR(stats.Percentile(q), exact, 0.01 * exact) << "q " << q;
    }
    EXPECT_EQ(stats.Percentile(1.0), *std::max_element(all.begin(), all.end()));
  }
}

TEST(FrameTimeStatsTest, EdgeCases) {
  FrameTimeStats none;
  EXPECT_EQ(none.Percentile(0.95), 0.0);
  EXPECT_EQ(none.Mean(), 0.0);

  // Every frame alike: the exact value, not a bucket's middle.
  FrameTimeStats same;
  for (int i = 0; i < 100; ++i) same.Add(20.0);
  EXPECT_EQ(same.Percentile(0.95), 20.0);

  // The 95th of 20 frames is the 19th: one slow frame of 20 does not show, two do.
  FrameTimeStats oneSlow, twoSlow;
  for (int i = 0; i < 20; ++i) {
    oneSlow.Add(i < 19 ? 10.0 : 500.0);
    twoSlow.Add(i < 18 ? 10.0 : 500.0);
  }
  EXPECT_NEAR(oneSlow.Percentile(0.95), 10.0, 0.1);
  EXPECT_NEAR(twoSlow.Percentile(0.95), 500.0, 5.0);

  // Zero-length frames and one longer than the histogram's range.
  FrameTimeStats ends;
  ends.Add(0.0);
  ends.Add(-1.0);  // a clock that went back counts as 0
  ends.Add(3.6e6);
  EXPECT_EQ(ends.Percentile(0.5), 0.0);
  EXPECT_EQ(ends.Percentile(0.95), 3.6e6);
  EXPECT_EQ(ends.Count(), 3);
}

}  // namespace
}  // namespace rr
