/*
 * Looks up the current world's clock on every call, so no state is cached here; SetScale is the
 * only writer.
 */
#include "platform/engine/time/Clock.hpp"

#include "platform/engine/core/World.hpp"

namespace rr {

static const ClockState& C() { return World::Current().Clock(); }

float Clock::Delta() {
  const ClockState& c = C();
  return float(c.inFixedStep ? c.fixedStepUs : c.deltaUs) * 1e-6f;
}
float Clock::UnscaledDelta() { return float(C().unscaledDeltaUs) * 1e-6f; }
float Clock::FixedStep() { return float(C().fixedStepUs) * 1e-6f; }
float Clock::Scale() { return C().scale; }
// Negative scales are stored as 0: -0.5 pauses.
void Clock::SetScale(float scale) { World::Current().Clock().scale = scale < 0 ? 0 : scale; }
// Double because a float's 24 bits cannot hold single microseconds past 16 seconds.
double Clock::GameTime() { return double(C().gameUs) * 1e-6; }
double Clock::RealTime() { return double(C().realUs) * 1e-6; }
uint64_t Clock::FrameCount() { return C().frame; }
int64_t Clock::GameMicros() { return C().gameUs; }
int64_t Clock::RealMicros() { return C().realUs; }

}  // namespace rr
