// Stunt level 6 (the opponents' arena: the player's truck and two AI-driven opponents, refilled
// when wrecked) against stunt level 1 (the player's truck alone), both played headless on the
// autopilot in the same run, as `rigrun --headless --autopilot --scene game --level N` plays
// them. Only the frames are timed (the scene load is not). Counters:
//   us_per_frame          every frame of the run (intro, objectives, driving, end panel);
//   us_per_driving_frame  the frames while the autopilot drives;
//   vehicles              trucks driving in those frames (switched-on vehicle controllers, mean);
//   us_per_vehicle_frame  us_per_driving_frame / vehicles;
//   physics_share         the share of the driving frames spent in the physics step;
//   completed             1 when the level was completed.
#include "LevelRun.hpp"

#include <benchmark/benchmark.h>

namespace {

using bench::PlayLevel;
using bench::RunFigures;

void BM_OpponentLevel(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  RunFigures sum;
  bool completed = true;
  for (auto _ : state) {
    RunFigures f = PlayLevel(level, true);
    state.SetIterationTime(f.allUs * 1e-6);
    sum.allUs += f.allUs;
    sum.drivingUs += f.drivingUs;
    sum.drivingPhysicsUs += f.drivingPhysicsUs;
    sum.vehicleFrames += f.vehicleFrames;
    sum.frames += f.frames;
    sum.drivingFrames += f.drivingFrames;
    completed = completed && f.completed;
  }
  const double runs = double(state.iterations());
  state.counters["frames"] = double(sum.frames) / runs;
  state.counters["driving_frames"] = double(sum.drivingFrames) / runs;
  state.counters["us_per_frame"] = sum.allUs / double(sum.frames);
  state.counters["us_per_driving_frame"] = sum.drivingUs / double(sum.drivingFrames);
  const double vehicles = sum.vehicleFrames / double(sum.drivingFrames);
  state.counters["vehicles"] = vehicles;
  state.counters["us_per_vehicle_frame"] = sum.drivingUs / double(sum.drivingFrames) / vehicles;
  state.counters["physics_share"] = sum.drivingPhysicsUs / sum.drivingUs;
  state.counters["completed"] = completed;
  if (!completed) state.SkipWithError("the autopilot did not complete the level");
}

}  // namespace

BENCHMARK(BM_OpponentLevel)
    ->ArgName("level")
    ->Arg(1)
    ->Arg(6)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
