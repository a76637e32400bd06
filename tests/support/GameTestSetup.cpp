// Linked into the game's test binaries (an object library, so it is always linked): test worlds
// register every type of the game and install its systems, as the rigrun program does.
#include "app/App.hpp"
#include "support/TestWorld.hpp"

#include <filesystem>

namespace {

struct GameTestSetup {
  GameTestSetup() {
    auto& setup = rr::test::TestWorldSetup::Current();
    setup.registerTypes = &App::RegisterAllTypes;
    setup.installSystems = [](rr::World& world) {
      // A world on a scratch assets folder still gets the game's control and clip tables.
      for (const char* table : {"data/controls.json", "data/synth_clips.json"}) {
        const std::filesystem::path to = std::filesystem::path(world.AssetsDir()) / table;
        if (std::filesystem::exists(to)) continue;
        std::filesystem::create_directories(to.parent_path());
        std::filesystem::copy_file(std::filesystem::path(RR_TEST_ASSETS) / table, to);
      }
      App::InstallSystems(world, true);
    };
  }
};

const GameTestSetup installed;

}  // namespace
