#include "support/TestWorld.hpp"

#include "app/App.hpp"
#include "platform/engine/SceneManager.hpp"
#include "platform/engine/Statics.hpp"

#include <filesystem>
#include <fstream>

namespace rr::test {

TestWorld::TestWorld(TestWorldOptions options) {
  App::RegisterAllTypes();
  StaticRegistry::ResetAll();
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
  world_ = std::make_unique<World>(w);
  App::InstallSystems(*world_, true);
  if (options.realAssets) world_->Scenes().ReadBuild();
}

TestWorld::~TestWorld() {
  world_.reset();
  StaticRegistry::ResetAll();
}

bool TestWorld::LoadScene(std::string_view json, std::vector<std::string>* errors, const std::string& name) {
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

}  // namespace rr::test
