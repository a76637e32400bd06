// Frames per second of the desktop renderer on this machine's GL (Mesa llvmpipe when there is no
// GPU), at 1280 x 720 in one offscreen window, three ways in the same run:
//   BareLoop     clears the window and swaps, nothing else: what the GL and the swap cost alone;
//   RenderScene  draws the scene (shadow map, meshes, sky, particles) and the UI of a level
//                frozen after it has run 3 s, and swaps;
//   FullFrame    a whole engine frame of 20 ms: the game's update, physics and the render (with
//                --autopilot the truck drives the course, so the view and the shadows move);
//   Lookups      what finding the main camera and the sky costs on the level (the renderer
//                and the sound ask for them several times a frame), without the GL.
// RenderScene and FullFrame also count the shadow maps drawn per frame (maps_drawn: a map whose
// square and casters did not move is kept from the frame before).
// After the runs it prints the frame rates and the ratio RenderScene / BareLoop, and the CPU time
// per frame of all the process's threads (llvmpipe draws on several): on a shared, busy machine
// that one shows the work a frame needs, where the frame rate shows the share of the CPU it got.
//   bench_render [--scene NAME] [--level N] [--quality 0|1|2] [--size WxH] [--set-pref KEY=KIND:VALUE]
//                [--click PATH] [--autopilot] [benchmark flags]
// By default the level is stunt level 1 in the game scene (as `rigrun --scene game --level 1
// --set-pref modeSelected=string:stunts`), started from its objectives panel, whose button is
// clicked after 1 s (--click names another button; a path that is not there clicks nothing);
// --autopilot instead lets the autopilot start the level and drive it (the runs begin 3 s after
// it sets off).
// --quality picks the render quality (0 low, 1 medium, 2 high, the default), as the settings do;
// --size another window size than 1280x720.
// SDL_VIDEODRIVER is set to offscreen unless given.
#include "app/App.hpp"
#include "core/SavedProgress.hpp"
#include "gameplay/Autopilot.hpp"
#include "menus/LevelsUiManager.hpp"
#include "platform/engine/core/Log.hpp"
#include "platform/engine/core/World.hpp"
#include "platform/engine/presentation/Camera.hpp"
#include "platform/engine/presentation/SkySettings.hpp"
#include "platform/engine/scene/SceneManager.hpp"
#include "platform/engine/ui/UiEventSystem.hpp"
#include "platform/render/DesktopFrontEnd.hpp"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

std::unique_ptr<rr::World> world;
std::unique_ptr<rr::DesktopFrontEnd> frontEnd;
double bareFps = 0, sceneFps = 0, fullFps = 0;
double bareCpu = 0, sceneCpu = 0, fullCpu = 0;

// CPU time of the whole process, every thread (the software renderer's among them): on a busy
// machine the wall clock says how much of the CPU the run got, this how much the frames needed.
double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Milliseconds of CPU per frame since `from`, as a counter and into `out`.
void CpuPerFrame(benchmark::State& state, double from, double& out) {
  out = (ProcessCpuSeconds() - from) * 1e3 / double(std::max<int64_t>(state.iterations(), 1));
  state.counters["cpu_ms"] = out;
}

void Finish() {
  // Every frame completes before the next one is timed.
  glFinish();
}

void BareLoop(benchmark::State& state) {
  auto t0 = std::chrono::steady_clock::now();
  const double cpu0 = ProcessCpuSeconds();
  for (auto _ : state) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glClearColor(0.3f, 0.5f, 0.8f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    frontEnd->Window().Swap();
    Finish();
  }
  double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  bareFps = double(state.iterations()) / s;
  CpuPerFrame(state, cpu0, bareCpu);
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void Lookups(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(rr::Camera::Main());
    benchmark::DoNotOptimize(rr::SkySettings::Active());
  }
  state.counters["objects"] = double(world->ObjectCount());
}

void RenderScene(benchmark::State& state) {
  auto t0 = std::chrono::steady_clock::now();
  const double cpu0 = ProcessCpuSeconds();
  double maps = 0;
  for (auto _ : state) {
    frontEnd->RenderFrame();
    Finish();
    maps += frontEnd->Scene().Stats().shadowMapsDrawn;
  }
  state.counters["maps_drawn"] = maps / double(std::max<int64_t>(state.iterations(), 1));
  double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  sceneFps = double(state.iterations()) / s;
  CpuPerFrame(state, cpu0, sceneCpu);
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["batches"] = frontEnd->Scene().Stats().batches;
  state.counters["meshes"] = frontEnd->Scene().Stats().instances;
}

void FullFrame(benchmark::State& state) {
  auto t0 = std::chrono::steady_clock::now();
  const double cpu0 = ProcessCpuSeconds();
  double maps = 0;
  for (auto _ : state) {
    world->Frame();
    Finish();
    maps += frontEnd->Scene().Stats().shadowMapsDrawn;
  }
  state.counters["maps_drawn"] = maps / double(std::max<int64_t>(state.iterations(), 1));
  double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  fullFps = double(state.iterations()) / s;
  CpuPerFrame(state, cpu0, fullCpu);
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  std::string scene = "game", click = "Canvas/ObjectivesPanel/Window/StartButton";
  int level = 1, quality = 2, width = 1280, height = 720;
  std::vector<std::string> prefs = {"modeSelected=string:stunts"};
  bool ownPrefs = false, autopilot = false;
  std::vector<char*> rest = {argv[0]};
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--scene" && i + 1 < argc) scene = argv[++i];
    else if (a == "--level" && i + 1 < argc) level = std::atoi(argv[++i]);
    else if (a == "--quality" && i + 1 < argc) quality = std::atoi(argv[++i]);
    else if (a == "--size" && i + 1 < argc && std::sscanf(argv[i + 1], "%dx%d", &width, &height) == 2) ++i;
    else if (a == "--set-pref" && i + 1 < argc) {
      if (!ownPrefs) prefs.clear(), ownPrefs = true;
      prefs.push_back(argv[++i]);
    } else if (a == "--click" && i + 1 < argc) click = argv[++i];
    else if (a == "--autopilot") autopilot = true;
    else rest.push_back(argv[i]);
  }
  int n = int(rest.size());
  benchmark::Initialize(&n, rest.data());

  rr::Log::SetStderr(false);
  App::RegisterAllTypes();
  rr::WorldOptions opts;
  opts.dataDir = (std::filesystem::temp_directory_path() / "rigrun-bench-render").string();
  std::filesystem::remove_all(opts.dataDir);
  world = std::make_unique<rr::World>(opts);
  App::InstallSystems(*world, false);
  // The same few settings rigrun's command line offers, for levels that need them.
  for (const std::string& p : prefs) {
    auto eq = p.find('='), colon = p.find(':', eq == std::string::npos ? 0 : eq);
    if (eq == std::string::npos || colon == std::string::npos) continue;
    std::string key = p.substr(0, eq), kind = p.substr(eq + 1, colon - eq - 1), value = p.substr(colon + 1);
    if (kind == "int") SavedProgress::SetInt(key, std::atoi(value.c_str()));
    else if (kind == "float") SavedProgress::SetFloat(key, float(std::atof(value.c_str())));
    else SavedProgress::SetString(key, value);
  }
  if (level > 0) LevelsUiManager::levelNo = level;
  rr::FrontEndOptions fo;
  fo.window.width = width;
  fo.window.height = height;
  fo.window.vsync = false;
  std::string why;
  frontEnd = rr::DesktopFrontEnd::Open(*world, fo, why);
  if (!frontEnd) {
    std::fprintf(stderr, "bench_render: %s\n", why.c_str());
    return 1;
  }
  frontEnd->Scene().SetQualityLevel(quality);
  if (!world->Scenes().ReadBuild() || !world->Scenes().LoadNow(scene)) {
    std::fprintf(stderr, "bench_render: cannot load the scene %s\n", scene.c_str());
    return 1;
  }
  bool clicked = false;
  if (autopilot) {
    // The autopilot skips the flyover and starts the level itself: wait (up to 60 s) until it drives.
    rr::SceneObject* pilotObject = world->CreateObject("Autopilot");
    pilotObject->KeepAcrossScenes();
    Autopilot* pilot = pilotObject->AddComponent<Autopilot>();
    for (int i = 0; i < 3000 && pilot->CurrentPhase() != Autopilot::Phase::Driving; ++i) world->Step(1);
  } else {
    // The level opens with its flyover: wait (up to 20 s) for the objectives' button to show.
    world->Advance(1.0);
    for (int i = 0; i < 1000; ++i) {
      rr::SceneObject* button = world->Find(click, true);
      if (!button || button->ActiveInHierarchy()) break;
      world->Step(1);
    }
    if (rr::SceneObject* button = world->Find(click)) clicked = rr::UiEventSystem::Of(*world).ClickObject(*button, why);
  }
  world->Advance(3.0);
  std::printf("scene %s (level %d%s) at %dx%d, quality %d, on %s\n", scene.c_str(), level,
              autopilot ? ", on the autopilot" : clicked ? (", clicked " + click).c_str() : "", width, height,
              quality, frontEnd->Window().RendererName().c_str());

  benchmark::RegisterBenchmark("BareLoop", BareLoop)->UseRealTime()->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("RenderScene", RenderScene)->UseRealTime()->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("FullFrame", FullFrame)->UseRealTime()->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Lookups", Lookups)->Unit(benchmark::kMicrosecond);
  benchmark::RunSpecifiedBenchmarks();
  std::printf("fps: bare loop %.0f, scene %.0f, full frame %.0f; scene / bare loop = %.3f\n", bareFps, sceneFps,
              fullFps, bareFps > 0 ? sceneFps / bareFps : 0.0);
  std::printf("cpu ms per frame (all threads): bare loop %.2f, scene %.2f, full frame %.2f\n", bareCpu, sceneCpu,
              fullCpu);
  frontEnd.reset();
  world.reset();
  benchmark::Shutdown();
  return 0;
}
