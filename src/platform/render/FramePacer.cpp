/*
 * Measures frames and paces them. NextDelta opens a frame and Wait, called later in it, sleeps
 * against that start.
 */
#include "platform/render/FramePacer.hpp"

#include "platform/engine/core/Log.hpp"

#include <SDL2/SDL.h>

#include <algorithm>

namespace rr {

FramePacer::FramePacer(int targetFps) : targetFps_(targetFps), freq_(SDL_GetPerformanceFrequency()) {
  if (freq_ == 0) freq_ = 1;
  Reset();
}

uint64_t FramePacer::Now() const { return SDL_GetPerformanceCounter(); }

void FramePacer::Reset() {
  last_ = frameStart_ = rateStart_ = Now();
  rateFrames_ = 0;
}

int64_t FramePacer::NextDelta() {
  uint64_t now = Now();
  int64_t us = int64_t(double(now - last_) * 1e6 / double(freq_));
  last_ = frameStart_ = now;
  ++rateFrames_;
  double span = double(now - rateStart_) / double(freq_);
  if (span >= 1.0) {
    rate_ = double(rateFrames_) / span;
    rateStart_ = now;
    rateFrames_ = 0;
    // At 60 Hz the cap needs a rate above 90, and a cap already set is left alone.
    if (watchHz_ > 0 && capFps_ <= 0 && SwapIgnoresRefresh(rate_, watchHz_)) {
      capFps_ = watchHz_;
      Log::Info("The swap does not wait for the display ({:.0f} frames a second): frames capped at {} per second",
                rate_, capFps_);
    }
  }
  // A stall of 2.5 s is handed on as 100000 microseconds by default.
  return std::clamp<int64_t>(us, 0, maxStepUs);
}

void FramePacer::Wait() {
  const int fps = Effective();
  if (fps <= 0) return;
  const double budget = 1.0 / double(fps);
  for (;;) {
    double spent = double(Now() - frameStart_) / double(freq_);
    double left = budget - spent;
    if (left <= 0) return;
    // Sleep most of it, spin the last millisecond (SDL_Delay is coarse).
    if (left > 0.002) SDL_Delay(Uint32((left - 0.001) * 1000));
  }
}

}  // namespace rr
