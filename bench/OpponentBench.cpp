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
#include "app/App.hpp"
#include "core/SavedProgress.hpp"
#include "gameplay/Autopilot.hpp"
#include "menus/LevelsUiManager.hpp"
#include "platform/engine/core/Log.hpp"
#include "platform/engine/core/Statics.hpp"
#include "platform/engine/core/World.hpp"
#include "platform/engine/scene/SceneManager.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/physics/StepListener.hpp"
#include "platform/vehicle/VehicleController.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

class ScratchDir {
 public:
  ScratchDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "rigrun-opponent-bench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string Path() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

// Times the physics steps of the run.
class StepTimer : public rr::StepListener {
 public:
  void BeforePhysicsStep(float) override { t0_ = Clock::now(); }
  void AfterPhysicsStep(float) override { us += std::chrono::duration<double, std::micro>(Clock::now() - t0_).count(); }
  double us = 0;

 private:
  Clock::time_point t0_;
};

struct RunFigures {
  double allUs = 0, drivingUs = 0, drivingPhysicsUs = 0, vehicleFrames = 0;
  int64_t frames = 0, drivingFrames = 0;
  bool completed = false;
};

RunFigures PlayLevel(int level) {
  static bool registered = false;
  if (!registered) {
    App::RegisterAllTypes();
    registered = true;
  }
  rr::Log::SetStderr(false);
  rr::StaticRegistry::ResetAll();
  ScratchDir dir;
  rr::WorldOptions opts;
  opts.dataDir = dir.Path();
  opts.seed = 7;
  opts.deterministic = true;
  RunFigures f;
  rr::LogCapture log;
  {
    rr::World world(opts);
    App::InstallSystems(world, true);
    SavedProgress::SetString("modeSelected", "stunts");
    SavedProgress::SetInt("stunts_LevelNo", level - 1);
    if (!world.Scenes().ReadBuild()) throw std::runtime_error("no build list");
    LevelsUiManager::levelNo = level;
    if (!world.Scenes().LoadNow("game")) throw std::runtime_error("the game scene does not load");
    rr::SceneObject* pilotObject = world.CreateObject("Autopilot");
    pilotObject->KeepAcrossScenes();
    Autopilot* pilot = pilotObject->AddComponent<Autopilot>();
    pilot->quitWhenOver = true;
    StepTimer steps;
    rr::PhysicsWorld::Of(world).AddListener(&steps);
    while (!world.QuitRequested() && world.Clock().realUs < 600'000'000) {
      const bool driving = pilot->CurrentPhase() == Autopilot::Phase::Driving;
      const double physicsBefore = steps.us;
      auto t0 = Clock::now();
      world.Frame();
      const double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
      f.allUs += us;
      ++f.frames;
      if (driving) {
        f.drivingUs += us;
        f.drivingPhysicsUs += steps.us - physicsBefore;
        ++f.drivingFrames;
        for (const rr::VehicleController* v : world.FindObjectsOfType<rr::VehicleController>())
          if (v->IsActiveAndEnabled()) f.vehicleFrames += 1;
      }
    }
    f.completed = log.Contains("Autopilot: the level is complete");
    rr::PhysicsWorld::Of(world).RemoveListener(&steps);
  }
  return f;
}

void BM_OpponentLevel(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  RunFigures sum;
  bool completed = true;
  for (auto _ : state) {
    RunFigures f = PlayLevel(level);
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
