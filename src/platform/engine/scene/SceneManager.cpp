/*
 * Switches the running game from one scene to another. The build list gives each scene a name and
 * a file; a load request looks its scene up there, joins a queue and has its file read, on a
 * worker thread unless the world is deterministic. EndOfFrame takes finished reads from the front
 * of the queue and activates at most one, replacing the world's objects. LoadNow and
 * LoadNowFromText skip the wait and switch before returning. Failures are kept on the load and
 * reported through the world.
 */
#include "platform/engine/scene/SceneManager.hpp"

#include "platform/engine/scene/FileWriter.hpp"

#include "platform/engine/core/Log.hpp"
#include "platform/engine/core/World.hpp"
#include "platform/engine/scene/AssetCache.hpp"
#include "platform/engine/scene/SceneLoader.hpp"

#include <nlohmann/json.hpp>

#include <fstream>
#include <future>
#include <sstream>

namespace rr {

// The errors travel in the result beside the scene, so the worker shares no list with the main
// thread, and they are reported only when FinishRead collects them.
struct SceneLoad::Worker {
  std::future<std::pair<std::shared_ptr<const SceneFile>, std::vector<std::string>>> result;
};

SceneManager::SceneManager(World& world) : world_(world) {}
SceneManager::~SceneManager() {
  // Let running reads finish before the cache they use goes away.
  for (auto& l : queue_)
    if (l->worker_ && l->worker_->result.valid()) l->worker_->result.wait();
}

// Entries are gathered in locals and committed only if the whole file is free of errors, so a bad
// build list leaves the previous build_ and start_ as they were.
bool SceneManager::ReadBuild() {
  const std::string file = "build.json";
  auto full = world_.Assets().Resolve(file);
  std::ifstream in(full ? *full : std::string());
  if (!in) {
    world_.ReportDataErrors({file + ": /: cannot read the build list in " + world_.AssetsDir()});
    return false;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  std::vector<std::string> errors;
  std::vector<BuildScene> scenes;
  std::string start;
  try {
    auto j = nlohmann::json::parse(ss.str());
    if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array()) {
      errors.push_back(file + ": /scenes: expected a list of scenes");
    } else {
      for (size_t i = 0; i < j["scenes"].size(); ++i) {
        const auto& s = j["scenes"][i];
        // Entries count from zero, so a faulty third scene is reported at /scenes/2. The loop then
        // goes on, and one run lists every bad entry.
        std::string ptr = "/scenes/" + std::to_string(i);
        if (!s.is_object() || !s.contains("name") || !s["name"].is_string() || !s.contains("file") ||
            !s["file"].is_string()) {
          errors.push_back(file + ": " + ptr + ": expected { \"name\": ..., \"file\": ... }");
          continue;
        }
        scenes.push_back({s["name"].get<std::string>(), s["file"].get<std::string>()});
      }
      if (j.contains("start")) {
        if (!j["start"].is_string()) errors.push_back(file + ": /start: expected a scene name");
        else start = j["start"].get<std::string>();
      }
      for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "scenes" && it.key() != "start") errors.push_back(file + ": /" + it.key() + ": unknown key");
    }
  } catch (const nlohmann::json::exception& e) {
    // Syntax errors and numbers past a double; the text without its "[json.exception...] ".
    std::string what = e.what();
    if (size_t end = what.find("] "); what.starts_with("[json.exception.") && end != std::string::npos)
      what.erase(0, end + 2);
    errors.push_back(file + ": /: invalid JSON: " + what);
  }
  if (!errors.empty()) {
    world_.ReportDataErrors(errors);
    return false;
  }
  build_ = std::move(scenes);
  // Without a "start" key the first scene listed is the start. This reads build_ because scenes
  // was moved from on the line above.
  start_ = start.empty() && !build_.empty() ? build_.front().name : start;
  return true;
}

void SceneManager::SetBuild(std::vector<BuildScene> scenes) { build_ = std::move(scenes); }

// With duplicate names the first entry wins.
std::optional<int> SceneManager::IndexOf(std::string_view name) const {
  for (size_t i = 0; i < build_.size(); ++i)
    if (build_[i].name == name) return static_cast<int>(i);
  return std::nullopt;
}

// The result is never null: an unknown name gives a load already marked failed, which is not
// queued.
std::shared_ptr<SceneLoad> SceneManager::LoadAsync(std::string_view name, bool allowActivation) {
  auto load = std::make_shared<SceneLoad>();
  load->name_ = std::string(name);
  load->allowActivation_ = allowActivation;
  auto idx = IndexOf(name);
  if (!idx) {
    Fail(*load, {"build.json: /scenes: no scene named \"" + std::string(name) + "\""});
    return load;
  }
  load->index_ = *idx;
  load->file_ = build_[*idx].file;
  StartRead(*load);
  queue_.push_back(load);
  return load;
}

std::shared_ptr<SceneLoad> SceneManager::LoadAsync(int buildIndex, bool allowActivation) {
  // The range check must come before build_ is indexed; with three scenes, 0 to 2 pass and 3
  // fails.
  if (buildIndex < 0 || buildIndex >= static_cast<int>(build_.size())) {
    auto load = std::make_shared<SceneLoad>();
    load->index_ = buildIndex;
    load->allowActivation_ = allowActivation;
    Fail(*load, {"build.json: /scenes: no scene with build index " + std::to_string(buildIndex)});
    return load;
  }
  return LoadAsync(build_[buildIndex].name, allowActivation);
}

void SceneManager::StartRead(SceneLoad& load) {
  // With no worker set, FinishRead reads the file on the calling thread, so the frame of the
  // switch does not depend on disk speed.
  if (world_.Options().deterministic) return;  // read at the end of this frame instead
  load.worker_ = std::make_shared<SceneLoad::Worker>();
  AssetCache& cache = world_.Assets();
  std::string file = load.file_;
  // The async policy is needed: a deferred task would never report ready to the zero-second poll
  // in FinishRead. The path is captured by value, while the cache is a reference and must outlive
  // the read.
  load.worker_->result = std::async(std::launch::async, [&cache, file] {
    std::vector<std::string> errors;
    auto scene = SceneLoader::ReadScene(file, cache, errors);
    return std::make_pair(scene, errors);
  });
}

bool SceneManager::FinishRead(SceneLoad& load, bool wait) {
  // Makes repeated calls harmless. A future's get() works only once, so a settled load must not
  // reach it again.
  if (load.read_ || load.failed_) return load.read_;
  std::shared_ptr<const SceneFile> scene;
  std::vector<std::string> errors;
  if (load.worker_) {
    auto& f = load.worker_->result;
    if (!wait && f.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
    auto r = f.get();
    scene = r.first;
    errors = std::move(r.second);
  } else {
    scene = SceneLoader::ReadScene(load.file_, world_.Assets(), errors);
  }
  if (!scene) {
    Fail(load, errors.empty() ? std::vector<std::string>{load.file_ + ": /: cannot be loaded"} : errors);
    return false;
  }
  load.scene_ = scene;
  load.read_ = true;
  // Read but not yet active; Activate sets the last tenth.
  load.progress_ = 0.9f;
  return true;
}

void SceneManager::Fail(SceneLoad& load, std::vector<std::string> errors) {
  load.failed_ = true;
  load.errors_ = errors;
  world_.ReportDataErrors(errors);
}

// Needs load.scene_ to be set. Systems get BeforeSceneChange while the old objects still exist,
// and AfterSceneChange once the new ones are created and the active name and index updated.
void SceneManager::Activate(SceneLoad& load) {
  // A scene change is a natural pause: fold the saved store's journal into its file, off the
  // frame thread.
  world_.Store().Save();
  // The next scene may read a file the last one wrote (a level's new ghost on a replay).
  world_.Files().Wait();
  for (auto& s : world_.Systems()) s->BeforeSceneChange();
  world_.UnloadSceneObjects();
  SceneLoader::Instantiate(*load.scene_, world_);
  activeName_ = load.name_;
  activeIndex_ = load.index_;
  load.progress_ = 1.0f;
  load.done_ = true;
  load.scene_.reset();
  for (auto& s : world_.Systems()) s->AfterSceneChange();
}

void SceneManager::EndOfFrame() {
  while (!queue_.empty()) {
    SceneLoad& load = *queue_.front();
    // The return value can be ignored because the flags tested below hold the outcome. A failed
    // load is dropped and the next one tried in the same frame.
    FinishRead(load, world_.Options().deterministic);
    if (load.failed_) {
      queue_.pop_front();
      continue;
    }
    // Loads activate in request order, so a front load that is still reading or not allowed to
    // activate holds back all those behind it.
    if (!load.read_ || !load.allowActivation_) return;
    // Holds a reference across the pop; if the caller dropped its handle, the queue's was the last
    // and load would dangle in Activate.
    auto keep = queue_.front();
    queue_.pop_front();
    Activate(load);
    // One switch per frame; a later load waits for the next frame.
    return;
  }
}

bool SceneManager::LoadNow(std::string_view name) {
  auto load = LoadAsync(name, true);
  if (load->failed_) return false;
  // LoadAsync has just put this load at the back, so it is the one removed. It overtakes earlier
  // requests, which stay queued and can still replace this scene later.
  queue_.pop_back();
  if (!FinishRead(*load, true)) return false;
  Activate(*load);
  return true;
}

bool SceneManager::LoadNowFromText(const std::string& name, std::string_view json) {
  std::vector<std::string> errors;
  auto scene = SceneLoader::ReadSceneText(name, json, world_.Assets(), errors);
  if (!scene) {
    world_.ReportDataErrors(errors);
    return false;
  }
  // This load lives on the stack and bypasses the queue; setting scene_ and read_ by hand stands
  // in for FinishRead.
  SceneLoad load;
  load.name_ = name;
  load.scene_ = scene;
  load.read_ = true;
  Activate(load);
  return true;
}

}  // namespace rr
