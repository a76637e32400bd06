// Time as the game sees it. Inside, every value is integer microseconds; the accessors give
// seconds. Each frame advances real time by the frame's real duration (fixed 20 ms steps on the
// virtual clock of headless runs) and game time by that times the global time scale. Physics
// steps are a fixed 0.02 s of game time; at time scale 0 none run.
//
// Game code reads the current world's clock through the static accessors.
#pragma once

#include <cstdint>

namespace rr {

struct ClockState {
  int64_t gameUs = 0;           // scaled time since start
  int64_t realUs = 0;           // unscaled time since start
  int64_t deltaUs = 0;          // this frame, scaled
  int64_t unscaledDeltaUs = 0;  // this frame, unscaled
  int64_t fixedStepUs = 20000;
  int64_t fixedAccumulatorUs = 0;
  float scale = 1.0f;
  uint64_t frame = 0;
  bool inFixedStep = false;

  // Starts a frame of `realDeltaUs` real time.
  void Advance(int64_t realDeltaUs);
};

class Clock {
 public:
  // Scaled duration of this frame; inside FixedUpdate, the fixed step.
  static float Delta();
  static float UnscaledDelta();
  static float FixedStep();
  static float Scale();
  // The global time scale; 0 pauses game time and physics.
  static void SetScale(float scale);
  // Game (scaled) seconds since start.
  static double GameTime();
  // Real (unscaled) seconds since start.
  static double RealTime();
  static uint64_t FrameCount();
  static int64_t GameMicros();
  static int64_t RealMicros();
};

}  // namespace rr
