// A whole stunt level played headless on the autopilot, as `rigrun --headless --autopilot
// --scene game --level N` plays it: the frames of 20 ms from the scene's first frame until the
// autopilot ends the run. Only the frames are timed (the scene load is not). Counters:
//   us_per_frame          every frame of the run (intro, objectives, driving, end panel);
//   us_per_driving_frame  the frames while the autopilot drives, the cost of a truck on the course;
//   us_per_sim_second     the driving frames' cost per simulated second (50 frames of 20 ms);
//   cpu_us_per_...        the same in this thread's CPU time, which a loaded machine inflates less;
//   physics_share         the share of the driving frames spent in the physics step;
//   completed             1 when the level was completed.
// Each level has one truck, so the figures are per vehicle-frame. The reference racer's figure
// (its race loop per kart-frame) is measured separately and is not part of this program.
#include "LevelRun.hpp"

#include <benchmark/benchmark.h>

namespace {

using bench::RunFigures;

void BM_Level(benchmark::State& state) {
  const RunFigures sum = bench::PlayEachIteration(state, static_cast<int>(state.range(0)));
  state.counters["us_per_sim_second"] = 50 * sum.drivingUs / double(sum.drivingFrames);
  state.counters["cpu_us_per_sim_second"] = 50 * sum.drivingCpuUs / double(sum.drivingFrames);
}

}  // namespace

BENCHMARK(BM_Level)->ArgName("level")->Arg(1)->Arg(5)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
