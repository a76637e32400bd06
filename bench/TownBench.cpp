// Free roam's town played headless on the autopilot, with 0, 50 and 200 walkers by 0, 20 and
// 60 cars (the layout's own counts replaced), and stunt level 1 in the same run for comparison:
// the frames of 20 ms from the press of the objectives' button on, for 30 s of driving. Only the
// frames are timed (the scene load and the town's building are not). Counters:
//   ms_per_frame   the mean frame;
//   walkers, cars  the actors the town was built with.
// The cost per actor is the difference of two figures over the difference of their counts.
#include "LevelRun.hpp"
#include "app/App.hpp"
#include "core/SavedProgress.hpp"
#include "gameplay/Autopilot.hpp"
#include "menus/LevelsUiManager.hpp"
#include "platform/engine/core/Log.hpp"
#include "platform/engine/core/Statics.hpp"
#include "platform/engine/core/World.hpp"
#include "platform/engine/scene/SceneManager.hpp"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kDrivingFrames = 1500;  // 30 s

// The free-roam scene's text with the town's counts set.
std::string TownScene(const std::string& assets, int walkers, int cars) {
  std::ifstream in(assets + "/scenes/gameplay.json");
  std::stringstream text;
  text << in.rdbuf();
  nlohmann::json scene = nlohmann::json::parse(text.str());
  for (auto& o : scene["objects"])
    if (o.contains("components"))
      for (auto& c : o["components"])
        if (c.value("type", std::string()) == std::string("TownBuilder")) {
          c["fields"]["walkers"] = walkers;
          c["fields"]["cars"] = cars;
        }
  return scene.dump();
}

// Milliseconds per frame of 30 s of driving; -1 when the autopilot never took the wheel.
double Drive(bool town, int walkers, int cars) {
  bench::PrepareRun();
  bench::ScratchDir dir("rigrun-town-bench");
  rr::WorldOptions opts;
  opts.dataDir = dir.Path();
  opts.seed = 7;
  rr::World world(opts);
  App::InstallSystems(world, true);
  if (!world.Scenes().ReadBuild()) throw std::runtime_error("no build list");
  bool loaded = false;
  if (town) {
    SavedProgress::SetString("modeSelected", "open world");
    loaded = world.Scenes().LoadNowFromText("gameplay.json", TownScene(world.AssetsDir(), walkers, cars));
  } else {
    SavedProgress::SetString("modeSelected", "stunts");
    LevelsUiManager::levelNo = 1;
    loaded = world.Scenes().LoadNow("game");
  }
  if (!loaded)
    throw std::runtime_error("the scene does not load: " +
                             (world.DataErrors().empty() ? std::string("?") : world.DataErrors().front()));
  rr::SceneObject* pilotObject = world.CreateObject("Autopilot");
  pilotObject->KeepAcrossScenes();
  Autopilot* pilot = pilotObject->AddComponent<Autopilot>();
  for (int i = 0; i < 3000 && pilot->CurrentPhase() != Autopilot::Phase::Driving; ++i) world.Frame();
  if (pilot->CurrentPhase() != Autopilot::Phase::Driving) return -1;
  double us = 0;
  for (int i = 0; i < kDrivingFrames && !world.QuitRequested(); ++i) {
    auto t0 = Clock::now();
    world.Frame();
    us += std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
  }
  return us / kDrivingFrames / 1000;
}

void BM_Town(benchmark::State& state) {
  const int walkers = static_cast<int>(state.range(0)), cars = static_cast<int>(state.range(1));
  double ms = 0;
  for (auto _ : state) {
    ms = Drive(true, walkers, cars);
    if (ms < 0) {
      state.SkipWithError("the autopilot never drove");
      return;
    }
    state.SetIterationTime(ms * 1e-3 * kDrivingFrames);
  }
  state.counters["ms_per_frame"] = ms;
  state.counters["walkers"] = walkers;
  state.counters["cars"] = cars;
}

void BM_StuntLevel1(benchmark::State& state) {
  double ms = 0;
  for (auto _ : state) {
    ms = Drive(false, 0, 0);
    if (ms < 0) {
      state.SkipWithError("the autopilot never drove");
      return;
    }
    state.SetIterationTime(ms * 1e-3 * kDrivingFrames);
  }
  state.counters["ms_per_frame"] = ms;
}

}  // namespace

BENCHMARK(BM_Town)
    ->ArgNames({"walkers", "cars"})
    ->ArgsProduct({{0, 50, 200}, {0, 20, 60}})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StuntLevel1)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
