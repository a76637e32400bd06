/*
 * Plays a stunt level headless on the autopilot and times its frames. PlayEachIteration runs
 * PlayLevel once per benchmark iteration, adds up the runs and turns the sums into counters.
 * PlayLevel builds a world over a scratch folder and steps it until it quits or hits the time cap,
 * while a listener times the physics steps.
 */
#include "LevelRun.hpp"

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

#include <chrono>
#include <ctime>
#include <cstdlib>
#include <stdexcept>

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

// Times the physics steps of the run.
class StepTimer : public rr::StepListener {
 public:
  void BeforePhysicsStep(float) override { t0_ = Clock::now(); }
  // Adds to a running total, so a frame with several steps sums them all; PlayLevel takes
  // differences.
  void AfterPhysicsStep(float) override { us += std::chrono::duration<double, std::micro>(Clock::now() - t0_).count(); }
  double us = 0;

 private:
  Clock::time_point t0_;
};

double ThreadCpuUs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  // Seconds and nanoseconds both become microseconds: 2 s and 500,000 ns give 2,000,500.
  return double(ts.tv_sec) * 1e6 + double(ts.tv_nsec) * 1e-3;
}

}  // namespace

ScratchDir::ScratchDir(const std::string& prefix) {
  // mkdtemp replaces the six X characters in place, so the template must be a writable string;
  // afterwards it holds the real path.
  std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  // The error code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

void RunFigures::Add(const RunFigures& o) {
  allUs += o.allUs;
  drivingUs += o.drivingUs;
  drivingPhysicsUs += o.drivingPhysicsUs;
  drivingCpuUs += o.drivingCpuUs;
  vehicleFrames += o.vehicleFrames;
  frames += o.frames;
  drivingFrames += o.drivingFrames;
  completed = completed && o.completed;
}

RunFigures PlayEachIteration(benchmark::State& state, int level, bool countVehicles) {
  RunFigures sum;
  // Add combines completed with &&, so starting from the default false would keep the sum false.
  sum.completed = true;
  for (auto _ : state) {
    RunFigures f = PlayLevel(level, countVehicles);
    // Manual time is in seconds: 2,500,000 us is reported as 2.5.
    state.SetIterationTime(f.allUs * 1e-6);
    sum.Add(f);
  }
  const double runs = double(state.iterations());
  state.counters["frames"] = double(sum.frames) / runs;
  state.counters["driving_frames"] = double(sum.drivingFrames) / runs;
  state.counters["us_per_frame"] = sum.allUs / double(sum.frames);
  state.counters["us_per_driving_frame"] = sum.drivingUs / double(sum.drivingFrames);
  state.counters["cpu_us_per_driving_frame"] = sum.drivingCpuUs / double(sum.drivingFrames);
  state.counters["physics_share"] = sum.drivingPhysicsUs / sum.drivingUs;
  state.counters["completed"] = sum.completed;
  if (!sum.completed) state.SkipWithError("the autopilot did not complete the level");
  return sum;
}

void PrepareRun() {
  static bool registered = false;
  if (!registered) {
    App::RegisterAllTypes();
    registered = true;
  }
  rr::Log::SetStderr(false);
  rr::StaticRegistry::ResetAll();
}

RunFigures PlayLevel(int level, bool countVehicles) {
  PrepareRun();
  // Declared before the inner block, so the folder outlives the world that uses it.
  ScratchDir dir("rigrun-level-bench");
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
    // The saved number is one lower than levelNo below: level 6 is stored as 5.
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
      // Read before the frame, so the frame that enters Driving is left out and the one that
      // leaves it is counted.
      const bool driving = pilot->CurrentPhase() == Autopilot::Phase::Driving;
      const double physicsBefore = steps.us;
      const double cpu0 = ThreadCpuUs();
      auto t0 = Clock::now();
      world.Frame();
      const double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
      const double cpuUs = ThreadCpuUs() - cpu0;
      f.allUs += us;
      ++f.frames;
      if (driving) {
        f.drivingUs += us;
        f.drivingCpuUs += cpuUs;
        f.drivingPhysicsUs += steps.us - physicsBefore;
        ++f.drivingFrames;
        // The search runs after both clocks are read, so it adds nothing to this frame's times.
        if (countVehicles)
          for (const rr::VehicleController* v : world.FindObjectsOfType<rr::VehicleController>())
            if (v->IsActiveAndEnabled()) f.vehicleFrames += 1;
      }
    }
    // Success is read from the log, so this text must match what the autopilot writes.
    f.completed = log.Contains("Autopilot: the level is complete");
    // steps is destroyed before world, so it is unregistered while both still exist.
    rr::PhysicsWorld::Of(world).RemoveListener(&steps);
  }
  return f;
}

}  // namespace bench
