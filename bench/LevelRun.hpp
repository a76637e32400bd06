// What the level benchmarks share: a scratch data folder, a timer of the physics steps, and one
// whole level played headless on the autopilot, as `rigrun --headless --autopilot --scene game
// --level N` plays it. Only the frames are timed (the scene load is not).
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace bench {

// A fresh folder under the temporary directory, removed with the object.
class ScratchDir {
 public:
  explicit ScratchDir(const std::string& prefix);
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  std::string Path() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

struct RunFigures {
  double allUs = 0, drivingUs = 0, drivingPhysicsUs = 0;
  double drivingCpuUs = 0;  // the driving frames' CPU time of this thread (steadier than wall time on a loaded machine)
  double vehicleFrames = 0;  // switched-on vehicle controllers summed over the driving frames
  int64_t frames = 0, drivingFrames = 0;
  bool completed = false;

  // Sums another run's figures into these; completed only while every run completed.
  void Add(const RunFigures& o);
};

// Stunt level `level` from its first frame until the autopilot ends the run (at most 600 s of
// real time); with `countVehicles`, the driving trucks are counted each driving frame.
// Before each benchmark world: the game's types registered (once), the log kept off stderr and
// the engine's statics reset.
void PrepareRun();

RunFigures PlayLevel(int level, bool countVehicles = false);

// Plays the level once per benchmark iteration (the frames as the iteration's time), sets the
// counters every level benchmark reports (frames, driving_frames, us_per_frame,
// us_per_driving_frame, cpu_us_per_driving_frame, physics_share, completed) and returns the sum of the runs; a level left
// incomplete fails the benchmark.
RunFigures PlayEachIteration(benchmark::State& state, int level, bool countVehicles = false);

}  // namespace bench
