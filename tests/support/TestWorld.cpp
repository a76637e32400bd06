/*
 * Builds a World for one test and wraps the engine's subsystems in short helpers. What gets
 * registered and installed comes from two function pointers in TestWorldSetup, which default to
 * the engine layer and can be replaced before the first world is made. The constructor clears the
 * shared statics before creating the World, and the destructor clears them again after it, so
 * state held there does not pass from one test to the next. The helpers look objects up by path
 * and read the subsystems that belong to this world.
 */
#include "support/TestWorld.hpp"

#include "platform/ads/SdkQueue.hpp"
#include "platform/engine/audio/RegisterAudioModelTypes.hpp"
#include "platform/engine/core/Statics.hpp"
#include "platform/engine/motion/RegisterEngineMotionTypes.hpp"
#include "platform/engine/presentation/RegisterEnginePresentationTypes.hpp"
#include "platform/engine/scene/SceneManager.hpp"
#include "platform/engine/ui/RegisterEngineUiTypes.hpp"
#include "platform/engine/ui/Text.hpp"
#include "platform/engine/ui/TextField.hpp"
#include "platform/engine/ui/UiEventSystem.hpp"
#include "platform/physics/RegisterPhysicsTypes.hpp"
#include "platform/render/NullRenderer.hpp"
#include "platform/services/Reachability.hpp"
#include "platform/vehicle/RegisterVehicleKitTypes.hpp"

#include <filesystem>
#include <fstream>

namespace rr::test {

namespace {

void RegisterEngineLayerTypes() {
  RegisterEnginePresentationTypes();
  RegisterEngineUiTypes();
  RegisterEngineMotionTypes();
  RegisterAudioModelTypes();
  RegisterPhysicsTypes();
  RegisterVehicleKitTypes();
}

void InstallEngineLayerSystems(World& world) {
  InstallUiSystems(world);
  InstallMotionSystems(world);
  InstallAudioModelSystems(world);
  AnalyticsSink::Of(world);
  NullRenderer::Of(world);
}

}  // namespace

// A function-local static, so another file's static initialiser can replace the pointers whatever
// order the files are initialised in.
TestWorldSetup& TestWorldSetup::Current() {
  static TestWorldSetup setup{&RegisterEngineLayerTypes, &InstallEngineLayerSystems};
  return setup;
}

// The order matters: types and clean statics come before the World, and systems are installed into
// it before the build is read or a scene loads.
TestWorld::TestWorld(TestWorldOptions options) {
  TestWorldSetup::Current().registerTypes();
  StaticRegistry::ResetAll();
  Reachability::Reset();
  Log::SetStderr(false);
  WorldOptions w;
  w.dataDir = (dir_.Path() / "data").string();
  if (options.realAssets) {
    w.assetsDir = RR_TEST_ASSETS;
  } else {
    w.assetsDir = (dir_.Path() / "assets").string();
    std::filesystem::create_directories(w.assetsDir);
  }
  w.seed = options.seed;
  w.store = options.store;
  w.deterministic = options.deterministic;
  world_ = std::make_unique<World>(w);
  TestWorldSetup::Current().installSystems(*world_);
  if (options.realAssets) world_->Scenes().ReadBuild();
}

bool TestWorld::ConfigureAds(std::string_view json) { return SdkQueue::Of(*world_).ConfigureFromJson(json); }

// The World goes while the statics it may use are still there. The temporary folder is a member
// declared earlier, so it outlasts both.
TestWorld::~TestWorld() {
  world_.reset();
  StaticRegistry::ResetAll();
}

bool TestWorld::LoadScene(std::string_view json, std::vector<std::string>* errors, const std::string& name) {
  // The world's error list keeps growing, so only the entries added after this point belong to
  // this load.
  size_t before = world_->DataErrors().size();
  bool ok = world_->Scenes().LoadNowFromText(name, json);
  if (errors) errors->assign(world_->DataErrors().begin() + static_cast<long>(before), world_->DataErrors().end());
  return ok;
}

void TestWorld::WriteAsset(const std::string& relPath, std::string_view text) {
  auto p = std::filesystem::path(world_->AssetsDir()) / relPath;
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

bool TestWorld::Click(std::string_view path, std::string* why) {
  std::string reason;
  SceneObject* o = Find(path);
  bool ok = o && UiEventSystem::Of(*world_).ClickObject(*o, reason);
  // With no object the hit test was skipped and left no reason, so one is given here.
  if (!o) reason = "no object \"" + std::string(path) + "\"";
  if (why) *why = reason;
  // Only a click that was accepted runs a frame; a refused one leaves the clock where it was.
  if (ok) Step(1);
  return ok;
}

// A missing object and an object without a label both give an empty string, so a test that expects
// empty text should check the object too.
std::string TestWorld::LabelText(std::string_view path) {
  SceneObject* o = Find(path);
  if (!o) return {};
  if (Text* t = o->GetComponent<Text>()) return t->text;
  if (TextField* f = o->GetComponent<TextField>()) return f->text;
  return {};
}

std::vector<std::string> TestWorld::SoundsPlayed() { return AudioSystem::Of(*world_).Played(); }
const std::vector<SoundRecord>& TestWorld::SoundRecords() { return AudioSystem::Of(*world_).Records(); }
const std::vector<AnalyticsEvent>& TestWorld::AnalyticsEvents() { return AnalyticsSink::Of(*world_).Events(); }

}  // namespace rr::test
