// The ghost of a run: the truck's pose at a fixed rate from the start of driving to the finish,
// replayed beside the player's next runs.
//
// Poses are taken every `intervalUs` (0.1 s), from the start (time 0) up to but not including
// the run's end, plus one last pose at the end itself, so the ghost stops where the run
// finished. Between two poses a replay moves in a straight line and turns evenly.
//
// Encoded form (little-endian): "RRGHOST" and the format version (1); the interval and the
// duration in microseconds and the pose count (u32 each); then per pose seven numbers (the
// position in millimetres, the rotation's x, y, z, w in 1/32767), the first pose as they are
// and each later one as its difference from the one before, zigzag varints; last, the CRC-32
// of everything before it. A minute of driving takes about 6 KB. Decoding refuses anything
// that is not exactly such a file (a short, long or altered file, another format or version).
#pragma once

#include "platform/engine/core/Math.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct GhostPose {
  rr::Vec3 position;
  rr::Quat rotation;
};

class GhostRecording {
 public:
  static constexpr int64_t kIntervalUs = 100'000;
  // Half an hour of poses at most: a longer run keeps no ghost.
  static constexpr int64_t kMaxDurationUs = 30LL * 60 * 1'000'000;
  // Positions beyond this many metres from the origin cannot be encoded.
  static constexpr float kMaxCoordinate = 1'000'000.0f;

  int64_t intervalUs = kIntervalUs;
  int64_t durationUs = 0;
  std::vector<GhostPose> poses;

  // The number of poses a recording of this length has.
  static size_t PoseCountFor(int64_t durationUs, int64_t intervalUs);
  // The time of pose i, in microseconds.
  int64_t TimeOfUs(size_t i) const;
  float DurationSeconds() const { return float(double(durationUs) * 1e-6); }
  // The pose at `seconds` from the start, between the two recorded poses around it; the first
  // pose before the start and the last after the end.
  GhostPose PoseAt(float seconds) const;

  // The encoded bytes; empty when the recording cannot be encoded (a pose count that does not
  // match the duration, a position out of range or not a number, a run too long).
  std::string Encode() const;
  // A recording read back from its bytes, or nothing with the reason in `why`.
  static std::optional<GhostRecording> Decode(std::string_view bytes, std::string& why);
};

// Builds a recording from the poses of successive frames: each fixed-rate pose is taken
// between the two frames around its time, so the recording does not depend on the frame rate.
class GhostRecorder {
 public:
  // The pose at time 0; any earlier recording is dropped.
  void Begin(const GhostPose& pose);
  // A frame's pose at `seconds` since Begin.
  void Add(float seconds, const GhostPose& pose);
  // The last pose, at the end of the run; the recording is then complete. Nothing when the run
  // was never begun, or was longer than a recording can be.
  std::optional<GhostRecording> Finish(float seconds, const GhostPose& pose);
  bool Recording() const { return begun_; }

 private:
  void FillUpTo(int64_t us, const GhostPose& pose, bool inclusive);
  bool begun_ = false;
  bool tooLong_ = false;
  GhostRecording rec_;
  int64_t lastUs_ = 0;
  GhostPose last_;
};
