// A whole stunt level played headless on the autopilot, as `rigrun --headless --autopilot
// --scene game --level N` plays it: the frames of 20 ms from the scene's first frame until the
// autopilot ends the run. Only the frames are timed (the scene load is not). Counters:
//   us_per_frame          every frame of the run (intro, objectives, driving, end panel);
//   us_per_driving_frame  the frames while the autopilot drives, the cost of a truck on the course;
//   us_per_sim_second     the driving frames' cost per simulated second (50 frames of 20 ms);
//   physics_share         the share of the driving frames spent in the physics step;
//   completed             1 when the level was completed.
// Each level has one truck, so the figures are per vehicle-frame. The reference racer's figure
// (its race loop per kart-frame) is measured separately and is not part of this program.
#include "LevelRun.hpp"

#include <benchmark/benchmark.h>

namespace {

using bench::PlayLevel;
using bench::RunFigures;

void BM_Level(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  RunFigures sum;
  bool completed = true;
  for (auto _ : state) {
    RunFigures f = PlayLevel(level);
    state.SetIterationTime(f.allUs * 1e-6);
    sum.allUs += f.allUs;
    sum.drivingUs += f.drivingUs;
    sum.drivingPhysicsUs += f.drivingPhysicsUs;
    sum.frames += f.frames;
    sum.drivingFrames += f.drivingFrames;
    completed = completed && f.completed;
  }
  const double runs = double(state.iterations());
  state.counters["frames"] = double(sum.frames) / runs;
  state.counters["driving_frames"] = double(sum.drivingFrames) / runs;
  state.counters["us_per_frame"] = sum.allUs / double(sum.frames);
  state.counters["us_per_driving_frame"] = sum.drivingUs / double(sum.drivingFrames);
  state.counters["us_per_sim_second"] = 50 * sum.drivingUs / double(sum.drivingFrames);
  state.counters["physics_share"] = sum.drivingPhysicsUs / sum.drivingUs;
  state.counters["completed"] = completed;
  if (!completed) state.SkipWithError("the autopilot did not complete the level");
}

}  // namespace

BENCHMARK(BM_Level)->ArgName("level")->Arg(1)->Arg(5)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
