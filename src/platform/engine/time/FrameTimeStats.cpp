#include "platform/engine/time/FrameTimeStats.hpp"

#include <algorithm>
#include <cmath>

namespace rr {

namespace {
const double kLogGrowth = std::log(FrameTimeStats::kGrowth);
}  // namespace

size_t FrameTimeStats::BucketOf(double ms) {
  // Bucket i holds [kLowestMs * g^i, kLowestMs * g^(i+1)); the ends catch what lies outside.
  if (!(ms > kLowestMs)) return 0;
  double i = std::floor(std::log(ms / kLowestMs) / kLogGrowth);
  return i >= double(kBuckets - 1) ? kBuckets - 1 : static_cast<size_t>(i);
}

void FrameTimeStats::Add(double ms) {
  if (std::isnan(ms)) return;
  ms = std::max(ms, 0.0);
  if (count_ == 0) minMs_ = maxMs_ = ms;
  minMs_ = std::min(minMs_, ms);
  maxMs_ = std::max(maxMs_, ms);
  sumMs_ += ms;
  ++count_;
  ++buckets_[BucketOf(ms)];
}

double FrameTimeStats::Percentile(double q) const {
  if (count_ == 0) return 0.0;
  q = std::clamp(q, 0.0, 1.0);
  const int64_t rank = std::max<int64_t>(1, static_cast<int64_t>(std::ceil(q * double(count_))));
  if (rank >= count_) return maxMs_;
  int64_t seen = 0;
  size_t i = 0;
  for (; i < kBuckets; ++i) {
    seen += buckets_[i];
    if (seen >= rank) break;
  }
  if (i == 0) return minMs_;  // at most 1 µs
  // The bucket's geometric middle, within the values actually seen.
  double middle = kLowestMs * std::pow(kGrowth, double(i) + 0.5);
  return std::clamp(middle, minMs_, maxMs_);
}

}  // namespace rr
