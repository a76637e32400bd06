/*
 * Keeps a sweep-and-rest timer in whole microseconds of unscaled time; Update moves it on, and the
 * queries derive the band's state from it.
 */
#include "platform/engine/ui/UiShineEffect.hpp"

#include "platform/engine/core/World.hpp"

#include <algorithm>
#include <cmath>

namespace rr {

namespace {
int64_t Micros(float s) { return s > 0 ? static_cast<int64_t>(std::llround(double(s) * 1e6)) : 0; }
}  // namespace

void UiShineEffect::Restart() {
  timeUs_ = 0;
  sweeps_ = 0;
  done_ = false;
}

void UiShineEffect::Update() {
  if (done_) return;
  timeUs_ += World::Current().Clock().unscaledDeltaUs;
  // At least 1, so the cycle is never zero: the loop below ends and Position never divides by
  // zero.
  int64_t sweep = std::max<int64_t>(1, Micros(duration));
  int64_t cycle = sweep + Micros(pause);
  // With duration 1 and pause 2, a time of 3,100,000 leaves 100,000, so the next sweep starts at
  // position 0.1.
  while (timeUs_ >= cycle) {
    timeUs_ -= cycle;
    ++sweeps_;
    if (!loop) {
      done_ = true;
      timeUs_ = sweep;
      return;
    }
  }
}

bool UiShineEffect::IsSweeping() const { return !done_ && timeUs_ < std::max<int64_t>(1, Micros(duration)); }

float UiShineEffect::Position() const {
  // Zero while resting between sweeps, one after a single run has ended.
  if (!IsSweeping()) return done_ ? 1.0f : 0.0f;
  return Clamp01(float(double(timeUs_) / double(std::max<int64_t>(1, Micros(duration)))));
}

void UiShineEffect::Reflect(TypeBuilder<UiShineEffect>& t) {
  t.Field("color", &UiShineEffect::color)
      .Field("width", &UiShineEffect::width)
      .Field("angle", &UiShineEffect::angle)
      .Field("duration", &UiShineEffect::duration)
      .Field("pause", &UiShineEffect::pause)
      .Field("loop", &UiShineEffect::loop)
      .Op("Restart", &UiShineEffect::Restart);
}

}  // namespace rr
