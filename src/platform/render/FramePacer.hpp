// The windowed frame loop's real clock: SDL's performance counter gives each frame's real
// duration (capped, so a stall or a breakpoint does not hand the game a huge step), and a
// target frame rate, when set, is kept by sleeping away the rest of each frame's time. With
// vsync the swap already paces the loop; the target then only lowers the rate further.
#pragma once

#include <cstdint>

namespace rr {

class FramePacer {
 public:
  explicit FramePacer(int targetFps = 0);

  // 0 or less: as fast as the swap allows.
  void SetTarget(int fps) { targetFps_ = fps; }
  int Target() const { return targetFps_; }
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
  uint64_t freq_ = 1;
  uint64_t last_ = 0;
  uint64_t frameStart_ = 0;
  uint64_t rateStart_ = 0;
  int rateFrames_ = 0;
  double rate_ = 0;
};

}  // namespace rr
