// rigrun's command line. Headless runs use the virtual clock: each frame is --frame-ms of real
// time, so a run's outcome depends only on the build, the data, the seed and the script.
#include "app/App.hpp"

#include "ads/RegisterAdsTypes.hpp"
#include "audio/RegisterAudioTypes.hpp"
#include "core/GhostFiles.hpp"
#include "core/SavedProgress.hpp"
#include "gameplay/AssetManager.hpp"
#include "gameplay/Autopilot.hpp"
#include "gameplay/LevelManager.hpp"
#include "gameplay/RegisterGameplayTypes.hpp"
#include "gameplay/StateHash.hpp"
#include "menus/LevelsUiManager.hpp"
#include "menus/RegisterMenusTypes.hpp"
#include "menus/Settings.hpp"
#include "platform/ads/ConsentService.hpp"
#include "platform/ads/SdkQueue.hpp"
#include "platform/audio/SdlMixerBackend.hpp"
#include "platform/audio/SynthClipLibrary.hpp"
#include "platform/engine/audio/RegisterAudioModelTypes.hpp"
#include "platform/engine/core/Log.hpp"
#include "platform/engine/core/Screen.hpp"
#include "platform/engine/core/World.hpp"
#include "platform/engine/scene/FileWriter.hpp"
#include "platform/engine/motion/RegisterEngineMotionTypes.hpp"
#include "platform/engine/presentation/RegisterEnginePresentationTypes.hpp"
#include "platform/engine/scene/SceneManager.hpp"
#include "platform/engine/scene/Script.hpp"
#include "platform/engine/scene/ScriptRunner.hpp"
#include "platform/engine/time/FrameTimeStats.hpp"
#include "platform/engine/time/WallClock.hpp"
#include "platform/engine/ui/RegisterEngineUiTypes.hpp"
#include "platform/engine/ui/UiEventSystem.hpp"
#include "platform/engine/ui/UiRect.hpp"
#include "platform/physics/RegisterPhysicsTypes.hpp"
#include "platform/render/ControlBindings.hpp"
#include "platform/render/DesktopFrontEnd.hpp"
#include "platform/render/NullRenderer.hpp"
#include "platform/render/SdlInput.hpp"
#include "platform/services/AnalyticsSink.hpp"
#include "platform/services/Application.hpp"
#include "platform/services/Vibration.hpp"
#include "platform/vehicle/RegisterVehicleKitTypes.hpp"
#include "presentation/RegisterPresentationTypes.hpp"
#include "vehicle/RegisterVehicleGameTypes.hpp"
#include "world/RegisterWorldTypes.hpp"

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

#ifndef RR_VERSION
#define RR_VERSION "0.0.0"
#endif

namespace {

struct PrefSetting {
  std::string key;
  rr::StoreKind kind;
  std::string value;
};

// KEY=KIND:VALUE, with KIND int, float or string.
std::optional<PrefSetting> ParsePref(const std::string& text, std::string& why) {
  size_t eq = text.find('=');
  if (eq == std::string::npos || eq == 0) {
    why = "expected KEY=KIND:VALUE";
    return std::nullopt;
  }
  size_t colon = text.find(':', eq + 1);
  if (colon == std::string::npos) {
    why = "expected KEY=KIND:VALUE";
    return std::nullopt;
  }
  PrefSetting p;
  p.key = text.substr(0, eq);
  std::string kind = text.substr(eq + 1, colon - eq - 1);
  p.value = text.substr(colon + 1);
  auto k = rr::ParseStoreKind(kind);
  if (!k) {
    why = "unknown kind \"" + kind + "\" (int, float or string)";
    return std::nullopt;
  }
  p.kind = *k;
  if (p.kind == rr::StoreKind::Int) {
    int32_t v;
    auto [ptr, ec] = std::from_chars(p.value.data(), p.value.data() + p.value.size(), v);
    if (ec != std::errc() || ptr != p.value.data() + p.value.size()) {
      why = "\"" + p.value + "\" is not a 32-bit integer";
      return std::nullopt;
    }
  } else if (p.kind == rr::StoreKind::Float) {
    float v;
    auto [ptr, ec] = std::from_chars(p.value.data(), p.value.data() + p.value.size(), v);
    if (ec != std::errc() || ptr != p.value.data() + p.value.size() || !std::isfinite(v)) {
      why = "\"" + p.value + "\" is not a number";
      return std::nullopt;
    }
  }
  return p;
}

void ApplyPref(const PrefSetting& p) {
  switch (p.kind) {
    case rr::StoreKind::Int: SavedProgress::SetInt(p.key, std::stoi(p.value)); break;
    case rr::StoreKind::Float: SavedProgress::SetFloat(p.key, std::strtof(p.value.c_str(), nullptr)); break;
    case rr::StoreKind::String: SavedProgress::SetString(p.key, p.value); break;
  }
}

std::string DefaultDataDir() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return (std::filesystem::path(x) / "rigrun").string();
  if (const char* h = std::getenv("HOME"); h && *h)
    return (std::filesystem::path(h) / ".local" / "share" / "rigrun").string();
  return "rigrun-data";
}

int Usage(const std::string& msg) {
  std::fprintf(stderr, "rigrun: %s\n", msg.c_str());
  return 2;
}

// "1280x720" -> 1280, 720.
bool ParseSize(const std::string& text, int& w, int& h) {
  size_t x = text.find_first_of("xX");
  if (x == std::string::npos) return false;
  auto num = [](std::string_view t, int& out) {
    auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
    return ec == std::errc() && ptr == t.data() + t.size() && out >= 64 && out <= 16384;
  };
  return num(std::string_view(text).substr(0, x), w) && num(std::string_view(text).substr(x + 1), h);
}

// "X,Y,W,H": whole pixels, each 0 or more.
bool ParseRect(const std::string& text, rr::Rect& r) {
  int v[4];
  std::string_view t = text;
  for (int i = 0; i < 4; ++i) {
    size_t end = i < 3 ? t.find(',') : t.size();
    if (end == std::string_view::npos) return false;
    auto [ptr, ec] = std::from_chars(t.data(), t.data() + end, v[i]);
    if (ec != std::errc() || ptr != t.data() + end || v[i] < 0) return false;
    t.remove_prefix(std::min(t.size(), end + 1));
  }
  r = {float(v[0]), float(v[1]), float(v[2]), float(v[3])};
  return true;
}

}  // namespace

void App::RegisterAllTypes() {
  rr::RegisterEnginePresentationTypes();
  rr::RegisterEngineUiTypes();
  rr::RegisterEngineMotionTypes();
  rr::RegisterAudioModelTypes();
  rr::RegisterPhysicsTypes();
  rr::RegisterVehicleKitTypes();
  // Lower subsystems first: their classes are the bases and collaborators of the later ones.
  RegisterAudioTypes();
  RegisterAdsTypes();
  RegisterPresentationTypes();
  RegisterMenusTypes();
  RegisterVehicleGameTypes();
  RegisterWorldTypes();
  RegisterGameplayTypes();
}

void App::InstallSystems(rr::World& world, bool headless) {
  rr::InstallUiSystems(world);
  rr::InstallMotionSystems(world);
  rr::InstallAudioModelSystems(world);
  rr::AnalyticsSink::Of(world);
  // The same control table and clips in every run, so scripts press the keys a player would.
  // Both tables are the game's data; a missing or broken one is a data error of the run.
  // The player's own bindings (bindings.txt in the data folder) go over the table.
  if (rr::ControlBindings::Load(world, "data/controls.json")) {
    rr::ControlTable& controls = rr::ControlTable::Of(world);
    controls.isControl = [](std::string_view c) { return rr::SdlInput::ControlNames().count(c) > 0; };
    controls.LoadPlayerFile();
  }
  // A pad's Start taps to pause and, held for a second, counts as "PadStartHold" (restart).
  world.Input().AddLongPress("PadStart", "PadStartHold", 1'000'000);
  rr::SynthClipLibrary::Load(world, "data/synth_clips.json");
  if (headless) rr::NullRenderer::Of(world);
  rr::SdkQueue::Of(world).SetHeadless(headless);
}

namespace {

// The command line's values.
struct RunOptions {
  bool headless = false, printPrefs = false, printFiles = false;
  std::string scene, scriptFile, dataDir, assetsDir;
  double seconds = -1;
  int frames = -1;
  uint64_t seed = 1;
  double frameMs = 20;
  std::vector<std::string> setPrefs;
  std::vector<std::string> adsConfigs;
  std::string windowed, screenshotFile;
  bool fullscreen = false, noVsync = false, noFocusPause = false, noSound = false;
  bool autopilot = false;
  int targetFps = 0;
  bool fpsGiven = false;
  int level = -1;
  std::string clock;
  std::string safeArea;
  // Checked and derived from the above.
  std::vector<PrefSetting> prefs;
  std::optional<int64_t> clockStart;  // local seconds of --clock
  int winW = 1280, winH = 720;
  std::optional<rr::Rect> safeRect;  // pixels, origin bottom-left
};

// The longest run --seconds asks for (about 31 years), so its end fits the clock's microseconds.
constexpr double kMaxRunSeconds = 1e9;

// A flag's number check that refuses what its range test alone lets through (nan, inf, 1e300)
// and says what the flag takes.
CLI::Validator Number(double lo, double hi, std::string says) {
  return CLI::Validator(
      [lo, hi, says](std::string& text) -> std::string {
        double v = 0;
        auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
        if (ec != std::errc() || p != text.data() + text.size() || !std::isfinite(v) || v < lo || v > hi) return says;
        return {};
      },
      "NUMBER");
}
CLI::Validator WholeNumber(int64_t lo, int64_t hi, std::string says) {
  return CLI::Validator(
      [lo, hi, says](std::string& text) -> std::string {
        int64_t v = 0;
        auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
        if (ec != std::errc() || p != text.data() + text.size() || v < lo || v > hi) return says;
        return {};
      },
      "INT");
}

void AddOptions(CLI::App& cli, RunOptions& o) {
  cli.set_version_flag("--version", std::string("rigrun ") + RR_VERSION);
  cli.add_flag("--headless", o.headless, "Run without a window or sound, on the virtual clock");
  cli.add_option("--windowed", o.windowed, "Window size WxH (default 1280x720)");
  cli.add_flag("--fullscreen", o.fullscreen, "Start in fullscreen (F11 or Alt+Enter switches)");
  cli.add_flag("--no-vsync", o.noVsync, "Do not wait for the display's refresh when swapping");
  cli.add_option("--fps", o.targetFps, "Target frame rate (0: as fast as vsync allows)")
      ->check(WholeNumber(0, 1000, "must be a whole number from 0 to 1000"));
  cli.add_flag("--no-focus-pause", o.noFocusPause, "Keep running while the window does not have the focus");
  cli.add_flag("--no-sound", o.noSound, "Open no sound device");
  cli.add_option("--screenshot", o.screenshotFile,
                 "Write a PNG of the last frame at the end of the run (--seconds or --frames)");
  cli.add_option("--scene", o.scene, "Scene to start in (a name from assets/build.json)");
  cli.add_option("--level", o.level, "The selected level number (as if chosen in the level selection)")
      ->check(WholeNumber(1, INT32_MAX, "must be a whole number from 1"));
  cli.add_option("--seconds", o.seconds, "Stop after this many seconds of (virtual) real time")
      ->check(Number(0, kMaxRunSeconds, "must be a number of seconds from 0 to 1e9"));
  cli.add_option("--frames", o.frames, "Stop after this many frames")
      ->check(WholeNumber(0, INT32_MAX, "must be a whole number from 0 to 2147483647"));
  cli.add_option("--script", o.scriptFile, "Play a script of timed steps (see README)");
  cli.add_flag("--autopilot", o.autopilot, "Play the level hands-off: start it and drive the truck along its route");
  cli.add_option("--data-dir", o.dataDir, "Folder for saved progress, logs and screenshots");
  cli.add_option("--assets", o.assetsDir, "Assets folder (found next to the program by default)");
  cli.add_option("--seed", o.seed, "Seed of the random source");
  cli.add_option("--frame-ms", o.frameMs, "Virtual frame step in milliseconds (headless)")
      ->check(Number(0.1, 1000.0, "must be a number of milliseconds from 0.1 to 1000"));
  cli.add_option("--clock", o.clock,
                 "Start the wall clock at this local time, \"YYYY-MM-DD HH:MM:SS\" (it then runs with the run's time)");
  cli.add_option("--ads-config", o.adsConfigs,
                 "Ad SDK stand-ins' behaviour: a JSON file or inline JSON merged onto assets/config/ads.json "
                 "(repeatable)");
  cli.add_option("--safe-area", o.safeArea,
                 "The screen's safe area X,Y,W,H in pixels from its lower-left corner (a phone's cut-out; "
                 "outside it is black)");
  cli.add_option("--set-pref", o.setPrefs, "Write a saved value before the run: KEY=KIND:VALUE (int, float, string)");
  cli.add_flag("--print-prefs", o.printPrefs, "Print the saved values as key<TAB>kind<TAB>value and exit");
  cli.add_flag("--print-files", o.printFiles,
               "Print the data folder's files worth a backup (saved progress, log, bindings, ghosts) as "
               "what<TAB>full path and exit");
  cli.add_flag_callback(
      "--verbose", [] { rr::Log::SetVerbose(true); },
      "Show debug lines on standard error too (rigrun.log always has them)");
}

// Parses and checks the command line; the exit status when the run ends here.
std::optional<int> ParseCommandLine(int argc, char** argv, RunOptions& o) {
  CLI::App cli{"Rig Run: a truck stunt driving game.", "rigrun"};
  AddOptions(cli, o);
  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return cli.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return cli.exit(e);
  } catch (const CLI::ParseError& e) {
    return Usage(e.what());
  }
  o.fpsGiven = cli.count("--fps") > 0;
  // An empty folder name would silently mean the default folder.
  if (cli.count("--data-dir") > 0 && o.dataDir.empty()) return Usage("--data-dir: must name a folder");

  for (const auto& text : o.setPrefs) {
    std::string why;
    auto p = ParsePref(text, why);
    if (!p) return Usage("--set-pref " + text + ": " + why);
    o.prefs.push_back(*p);
  }
  if (cli.count("--clock") > 0) {
    o.clockStart = rr::WallClock::Parse(o.clock);
    if (!o.clockStart) return Usage("--clock: expected a local time as YYYY-MM-DD HH:MM:SS");
  }
  if (!o.windowed.empty() && !ParseSize(o.windowed, o.winW, o.winH))
    return Usage("--windowed " + o.windowed + ": expected WIDTHxHEIGHT, each 64 to 16384");
  if (o.headless && !o.windowed.empty()) return Usage("--windowed and --headless exclude each other");
  if (cli.count("--safe-area") > 0) {
    rr::Rect r;
    if (!ParseRect(o.safeArea, r)) return Usage("--safe-area " + o.safeArea + ": expected X,Y,W,H in whole pixels");
    const int sw = o.headless ? 1920 : o.winW, sh = o.headless ? 1080 : o.winH;
    if (r.width <= 0 || r.height <= 0 || r.xMax() > float(sw) || r.yMax() > float(sh))
      return Usage(fmt::format("--safe-area {}: must be a rectangle of some size inside the {}x{} screen", o.safeArea,
                               sw, sh));
    o.safeRect = r;
  }
  if (o.headless && !o.screenshotFile.empty()) {
    std::string why;
    rr::NullRenderer::Refuse(o.screenshotFile, why);
    return Usage("--screenshot: " + why);
  }
  return std::nullopt;
}

rr::WorldOptions WorldOptionsFor(const RunOptions& o) {
  rr::WorldOptions opts;
  opts.dataDir = o.dataDir.empty() ? DefaultDataDir() : o.dataDir;
  opts.assetsDir = o.assetsDir;
  opts.seed = o.seed;
  opts.frameUs = static_cast<int64_t>(std::llround(o.frameMs * 1000.0));
  opts.deterministic = o.headless;
  return opts;
}

void PrintPrefs(rr::World& world) {
  for (const auto& [key, value] : world.Store().All())
    std::printf("%s\t%s\t%s\n", key.c_str(), rr::StoreKindName(value.kind), value.ToText().c_str());
  std::fflush(stdout);
}

// The player's files in the data folder, with full paths: the saved progress and the log, the
// control bindings once the player has changed any, and the ghost of each level's best run.
void PrintFiles(rr::World& world) {
  const std::filesystem::path dir = std::filesystem::absolute(world.DataDir()).lexically_normal();
  auto line = [](const char* what, const std::filesystem::path& path) {
    std::printf("%s\t%s\n", what, path.string().c_str());
  };
  line("progress", std::filesystem::absolute(world.Store().Path()).lexically_normal());
  line("log", dir / "rigrun.log");
  std::error_code ec;
  if (const auto bindings = dir / rr::ControlTable::kFileName; std::filesystem::exists(bindings, ec))
    line("bindings", bindings);
  for (const std::filesystem::path& ghost : GhostFiles::List(dir)) line("ghost", ghost);
  std::fflush(stdout);
}

// The build's scene list and the scene to start in; the exit status when there is none.
std::optional<int> ChooseScene(rr::World& world, std::string& scene) {
  if (!world.Scenes().ReadBuild()) return 2;
  if (scene.empty()) scene = world.Scenes().StartScene();
  if (scene.empty()) return Usage("no scene to run: give --scene or a start scene in assets/build.json");
  if (!world.Scenes().IndexOf(scene)) return Usage("no scene named \"" + scene + "\" in assets/build.json");
  return std::nullopt;
}

// Reads the script; false (the errors printed) when it cannot be read. A press or release
// names a device control or an action of the controls table.
bool LoadScript(rr::World& world, const std::string& file, std::optional<rr::ScriptRunner>& runner) {
  rr::Script script;
  std::vector<std::string> errors;
  rr::ScriptNames names;
  names.isControl = [&world](std::string_view control) {
    return rr::SdlInput::ControlNames().count(control) > 0 || !world.Input().KeysFor(control).empty();
  };
  if (!rr::Script::Load(file, script, errors, names)) {
    for (const auto& e : errors) std::fprintf(stderr, "rigrun: %s\n", e.c_str());
    return false;
  }
  runner.emplace(world, std::move(script));
  runner->sdkClose = [&world](std::string& why) {
    if (rr::SdkQueue::Of(world).CloseFullScreen()) return true;
    if (rr::ConsentService::CloseForm()) return true;
    why = "no full-screen ad or consent form on screen";
    return false;
  };
  // A scripted click goes through the UI's hit test at the object's place on screen.
  runner->click = [&world](rr::SceneObject& o, std::string& why) {
    return rr::UiEventSystem::Of(world).ClickObject(o, why);
  };
  runner->screenRect = [](const rr::SceneObject& o) { return rr::UiRect::ScreenRectOf(o); };
  return true;
}

// The window, the renderer and the sound device of a windowed run; null (with the reason)
// when the window cannot open.
std::unique_ptr<rr::DesktopFrontEnd> OpenFrontEnd(rr::World& world, const RunOptions& o,
                                                  std::optional<rr::ScriptRunner>& runner, std::string& why) {
  rr::FrontEndOptions fo;
  fo.window.width = o.winW;
  fo.window.height = o.winH;
  fo.window.fullscreen = o.fullscreen;
  fo.window.vsync = !o.noVsync;
  fo.pauseWhenUnfocused = !o.noFocusPause;
  fo.targetFps = o.targetFps;
  std::unique_ptr<rr::DesktopFrontEnd> frontEnd = rr::DesktopFrontEnd::Open(world, fo, why);
  if (!frontEnd) return nullptr;
  // A windowed run opens outside links with the desktop's opener; headless runs only log them.
  rr::Application::Of(world).UseSystemOpener(true);
  // The game's display settings act on the window at once; F11 keeps them in step.
  rr::DesktopFrontEnd* window = frontEnd.get();
  rr::Application& app = rr::Application::Of(world);
  app.NoteFullscreen(o.fullscreen);
  app.SetAppliers([window](int fps) { window->Pacer().SetTarget(fps); },
                  [window](int level) { window->Scene().SetQualityLevel(level); },
                  [window](bool on) {
                    if (window->Window().IsFullscreen() != on) window->Window().SetFullscreen(on);
                  });
  window->onFullscreenSwitched = [&app](bool on) { app.NoteFullscreen(on); };
  rr::SdlMixerBackend* audio = nullptr;
  if (!o.noSound) {
    std::string soundWhy;
    audio = rr::SdlMixerBackend::Install(world, soundWhy);
    if (!audio) rr::Log::Warn("No sound: {}", soundWhy);
  }
  rr::DesktopFrontEnd* fe = frontEnd.get();
  if (audio) fe->onHalt = [audio](bool halted) { audio->SetDevicePaused(halted); };
  if (runner)
    runner->screenshot = [fe](const std::string& path, std::string& reason) { return fe->Screenshot(path, reason); };
  return frontEnd;
}

// The game's check of --level once the start scene has read its data: a stunts level is built
// from the level table of the scene's LevelManager (records "stunts_level_N"), so N must be
// one of them. Empty when it is, or when the scene builds no level from the table.
std::string MissingLevel(rr::World& world, int level) {
  LevelManager* manager = world.FindObjectOfType<LevelManager>(true);
  if (!manager || manager->use_DefaultLevel || !manager->assetManager) return {};
  const std::string selected = SavedProgress::GetString("modeSelected", "");
  if (selected != "stunts") return {};  // other modes bring their level in the scene itself
  const AssetManager& assets = *manager->assetManager;
  if (!assets.assetDataScriptable) return {};
  const std::string mode = manager->use_DefaultMode ? manager->currentMode : selected;
  const std::string prefix = mode + "_level_";
  std::string have;
  for (const AssetData& d : assets.assetDataScriptable->assetData) {
    if (d.key == prefix + std::to_string(level)) return {};
    if (d.key.starts_with(prefix)) have += (have.empty() ? "" : ", ") + d.key.substr(prefix.size());
  }
  return fmt::format("--level {}: {} has no {} level {} (its levels: {})", level, assets.assetDataScriptable.Path(),
                     mode, level, have.empty() ? "none" : have);
}

struct LoopResult {
  int exitCode = 0;
  int64_t frames = 0;
  rr::FrameTimeStats frameTimes;  // constant memory however long the run: a window may stay open for hours
  double wallSeconds = 0;
};

// Frames until the run's end: frame or time limit, the script's end or failure, a quit, the
// window closing, or a data error.
void RunFrames(rr::World& world, std::optional<rr::ScriptRunner>& runner, rr::DesktopFrontEnd* frontEnd,
               int64_t maxFrames, int64_t endUs, LoopResult& r) {
  if (frontEnd) frontEnd->Pacer().Reset();
  auto wallStart = std::chrono::steady_clock::now();
  for (;;) {
    if (runner) {
      runner->BeforeFrame();
      if (runner->Failed()) {
        std::fprintf(stderr, "rigrun: %s\n", runner->Failure().c_str());
        r.exitCode = runner->BadLine() ? 2 : 1;
        break;
      }
      if (runner->QuitRequested()) break;
      if (runner->Finished() && maxFrames < 0 && endUs < 0) break;
    }
    if (maxFrames >= 0 && r.frames >= maxFrames) break;
    if (endUs >= 0 && world.Clock().realUs >= endUs) break;
    if (world.QuitRequested()) break;
    if (frontEnd) {
      if (!frontEnd->PumpEvents()) break;
      // Minimised or unfocused, the game is suspended (the application's background); while it
      // is suspended for any reason (an ad on screen too) the sound stands still.
      if (frontEnd->Halted() != world.SuspendedFor("minimised")) world.Suspend("minimised", frontEnd->Halted());
      if (auto* sound = world.GetSystem<rr::SdlMixerBackend>()) sound->SetDevicePaused(world.Suspended());
      if (frontEnd->Halted()) {
        // No frames, no game time, until the window is back.
        frontEnd->WaitForEvents(100);
        continue;
      }
    }
    auto t0 = std::chrono::steady_clock::now();
    world.Frame(frontEnd ? frontEnd->Pacer().NextDelta() : -1);
    if (frontEnd) frontEnd->Pacer().Wait();
    auto t1 = std::chrono::steady_clock::now();
    r.frameTimes.Add(std::chrono::duration<double, std::milli>(t1 - t0).count());
    ++r.frames;
    if (!world.DataErrors().empty()) {
      r.exitCode = 2;
      break;
    }
  }
  r.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
}

void PrintSummary(rr::World& world, const RunOptions& o, bool windowed, const LoopResult& r) {
  const double mean = r.frameTimes.Mean(), p95 = r.frameTimes.Percentile(0.95);
  if (windowed)
    std::printf("%s\n", fmt::format("rigrun: {} frames in a window, {:.3f} s real time, {:.3f} s wall, {:.3f} ms mean, "
                                    "{:.3f} ms p95 per frame",
                                    r.frames, double(world.Clock().realUs) * 1e-6, r.wallSeconds, mean, p95)
                            .c_str());
  else
    std::printf("%s\n", fmt::format("rigrun: {} frames of {} ms, {:.3f} s simulated, {:.3f} s wall, {:.3f} ms mean, "
                                    "{:.3f} ms p95 per frame, state {}",
                                    r.frames, o.frameMs, double(world.Clock().realUs) * 1e-6, r.wallSeconds, mean, p95,
                                    StateHash::Text(StateHash::Of(world)))
                            .c_str());
  std::fflush(stdout);
}

}  // namespace

int App::Run(int argc, char** argv) {
  RunOptions o;
  if (auto status = ParseCommandLine(argc, argv, o)) return *status;

  rr::WorldOptions opts = WorldOptionsFor(o);
  std::error_code ec;
  std::filesystem::create_directories(opts.dataDir, ec);
  if (ec) return Usage("cannot create the data folder " + opts.dataDir + ": " + ec.message());
  rr::Log::SetFile((std::filesystem::path(opts.dataDir) / "rigrun.log").string());

  RegisterAllTypes();
  rr::World world(opts);
  InstallSystems(world, o.headless);
  if (!world.DataErrors().empty()) return 2;
  // The ad stand-ins' layers are checked before anything is saved.
  {
    rr::AdSdkConfig ads;
    std::vector<std::string> errors;
    if (!rr::AdSdkConfig::Load(world.AssetsDir(), o.adsConfigs, ads, errors)) {
      for (const auto& e : errors) std::fprintf(stderr, "rigrun: %s\n", e.c_str());
      return 2;
    }
    rr::SdkQueue::Of(world).Configure(std::move(ads));
  }
  for (const auto& p : o.prefs) ApplyPref(p);

  if (o.printPrefs) {
    PrintPrefs(world);
    return 0;
  }
  if (o.printFiles) {
    PrintFiles(world);
    return 0;
  }
  if (auto status = ChooseScene(world, o.scene)) return *status;

  std::optional<rr::ScriptRunner> runner;
  if (!o.scriptFile.empty() && !LoadScript(world, o.scriptFile, runner)) return 2;

  if (o.level > 0) LevelsUiManager::levelNo = o.level;
  if (const auto& r = o.safeRect) {
    // Kept as margins, so a resized or fullscreen window keeps its cut-out.
    const int sw = o.headless ? rr::Screen::Width() : o.winW, sh = o.headless ? rr::Screen::Height() : o.winH;
    rr::Screen::SetInsets(r->x, r->y, float(sw) - r->xMax(), float(sh) - r->yMax());
    rr::Screen::SetSize(rr::Screen::Width(), rr::Screen::Height());
  }
  std::unique_ptr<rr::DesktopFrontEnd> frontEnd;
  if (!o.headless) {
    std::string why;
    frontEnd = OpenFrontEnd(world, o, runner, why);
    if (!frontEnd) return Usage("cannot open the game's window: " + why + "; or run with --headless");
  }
  // The saved display settings and vibration switch; the command line's own win for this run.
  Settings::ApplySavedSettings(!o.fpsGiven, !o.fullscreen);
  // The device's vibrations rumble the window's game controllers while the window is open.
  struct VibrationOutput {
    ~VibrationOutput() { rr::Vibration::SetOutput(nullptr); }
  } vibrationOutput;
  if (rr::DesktopFrontEnd* fe = frontEnd.get()) rr::Vibration::SetOutput([fe](int ms) { fe->Vibrate(1.0f, ms); });

  // Before the first scene, so its objects read the chosen time from their first frame; after
  // the script is read, so its expect log sees the line.
  if (o.clockStart) rr::WallClock::StartAt(*o.clockStart);
  if (!world.Scenes().LoadNow(o.scene)) return 2;
  if (o.level > 0)
    if (std::string why = MissingLevel(world, o.level); !why.empty()) return Usage(why);
  if (o.autopilot) {
    rr::SceneObject* pilot = world.CreateObject("Autopilot");
    pilot->KeepAcrossScenes();
    // A headless run ends once the level is over; a window stays open for the player.
    pilot->AddComponent<Autopilot>()->quitWhenOver = o.headless;
  }

  int64_t maxFrames = o.frames >= 0 ? o.frames : -1;
  int64_t endUs = o.seconds >= 0 ? static_cast<int64_t>(std::llround(o.seconds * 1e6)) : -1;
  // A bare headless run lasts 10 s; an autopilot run until its level is over, at most 10 minutes
  // (a script given with it only adds inputs along the way, it does not end the run). A window
  // stays open until the player closes it.
  if (o.headless && maxFrames < 0 && endUs < 0 && (!runner || o.autopilot))
    endUs = o.autopilot ? 600'000'000 : 10'000'000;

  LoopResult result;
  RunFrames(world, runner, frontEnd.get(), maxFrames, endUs, result);
  if (frontEnd && !o.screenshotFile.empty() && result.exitCode == 0) {
    std::string why;
    if (!frontEnd->Screenshot(o.screenshotFile, why)) {
      std::fprintf(stderr, "rigrun: --screenshot: %s\n", why.c_str());
      result.exitCode = 1;
    }
  }
  world.NotifyQuit();
  world.Store().Save();
  world.Store().WaitForSave();
  world.Files().Wait();
  PrintSummary(world, o, frontEnd != nullptr, result);
  return result.exitCode;
}
