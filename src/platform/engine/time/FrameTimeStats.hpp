// Frame times of a run in constant memory: an exact count, mean, minimum and maximum, and a
// fixed histogram for percentiles. Buckets grow by 1% from 1 µs to about 10 minutes, so a
// percentile is within 1% of the exact nearest-rank value (and exact when all frames match).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace rr {

class FrameTimeStats {
 public:
  void Add(double ms);

  int64_t Count() const { return count_; }
  // 0 when nothing was added.
  double Mean() const { return count_ ? sumMs_ / double(count_) : 0.0; }
  double Min() const { return count_ ? minMs_ : 0.0; }
  double Max() const { return count_ ? maxMs_ : 0.0; }
  // The nearest-rank percentile (q in 0..1: the smallest frame time that at least q of the
  // frames do not exceed), from the histogram; 0 when nothing was added.
  double Percentile(double q) const;

  static constexpr double kLowestMs = 0.001;
  static constexpr double kGrowth = 1.01;
  static constexpr size_t kBuckets = 2400;  // 1.01^2400 * 1 µs: past 10 minutes

 private:
  static size_t BucketOf(double ms);

  std::array<int64_t, kBuckets> buckets_{};
  int64_t count_ = 0;
  double sumMs_ = 0;
  double minMs_ = 0;
  double maxMs_ = 0;
};

}  // namespace rr
