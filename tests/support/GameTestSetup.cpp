// Linked into the game's test binaries (an object library, so it is always linked): test worlds
// register every type of the game and install its systems, as the rigrun program does.
#include "app/App.hpp"
#include "support/TestWorld.hpp"

namespace {

struct GameTestSetup {
  GameTestSetup() {
    auto& setup = rr::test::TestWorldSetup::Current();
    setup.registerTypes = &App::RegisterAllTypes;
    setup.installSystems = [](rr::World& world) { App::InstallSystems(world, true); };
  }
};

const GameTestSetup installed;

}  // namespace
