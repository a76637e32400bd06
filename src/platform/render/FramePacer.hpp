// The windowed frame loop's real clock: SDL's performance counter gives each frame's real
// duration (capped, so a stall or a breakpoint does not hand the game a huge step), and a
// target frame rate, when set, is kept by sleeping away the rest of each frame's time. With
// vsync the swap already paces the loop; the target then only lowers the rate further.
//
// Without a target the swap is trusted to pace the loop. Where it cannot (vsync off, refused, or
// quietly ignored by the driver) a loop would draw thousands of frames a second for nothing, so
// a cap at the display's refresh rate stands in: set at once when vsync is known to be off, or
// once the first second's rate shows that the swap does not wait (WatchSwap).
#pragma once

#include <cstdint>

namespace rr {

class FramePacer {
 public:
  explicit FramePacer(int targetFps = 0);

  // 0 or less: as fast as the swap allows (see the cap below).
  void SetTarget(int fps) { targetFps_ = fps; }
  int Target() const { return targetFps_; }
  // The rate kept when no target is set; 0 for none.
  void SetCap(int fps) { capFps_ = fps; }
  int Cap() const { return capFps_; }
  // The rate Wait keeps: the target, else the cap, else 0 (unpaced).
  int Effective() const { return targetFps_ > 0 ? targetFps_ : capFps_; }
  // The swap is meant to wait for a display of `refreshHz`: if a measured second runs well above
  // that rate, the cap is set to it.
  void WatchSwap(int refreshHz) { watchHz_ = refreshHz; }
  // True when `measuredFps` is more than a swap waiting for `refreshHz` could give.
  static bool SwapIgnoresRefresh(double measuredFps, int refreshHz) { return measuredFps > 1.5 * double(refreshHz); }
  // Microseconds since the previous call (or Reset), at most `maxStepUs`.
  int64_t NextDelta();
  // Sleeps until the target frame's time is over.
  void Wait();
  // The next delta counts from now (after a pause, nothing of the paused time is handed on).
  void Reset();
  // Frames per second over the last second or so.
  double Rate() const { return rate_; }

  int64_t maxStepUs = 100000;

 private:
  uint64_t Now() const;
  int targetFps_ = 0;
  int capFps_ = 0;
  int watchHz_ = 0;
  uint64_t freq_ = 1;
  uint64_t last_ = 0;
  uint64_t frameStart_ = 0;
  uint64_t rateStart_ = 0;
  int rateFrames_ = 0;
  double rate_ = 0;
};

}  // namespace rr
