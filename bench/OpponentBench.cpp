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

using bench::RunFigures;

void BM_OpponentLevel(benchmark::State& state) {
  const RunFigures sum = bench::PlayEachIteration(state, static_cast<int>(state.range(0)), true);
  const double vehicles = sum.vehicleFrames / double(sum.drivingFrames);
  state.counters["vehicles"] = vehicles;
  state.counters["us_per_vehicle_frame"] = sum.drivingUs / double(sum.drivingFrames) / vehicles;
}

}  // namespace

BENCHMARK(BM_OpponentLevel)
    ->ArgName("level")
    ->Arg(1)
    ->Arg(6)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
