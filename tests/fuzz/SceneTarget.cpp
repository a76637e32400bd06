// The scene and prefab loader on arbitrary text: the text is read as a scene (and, when it
// loads, made the active scene and run for two frames) and as a prefab (and, when it loads,
// spawned and run for a frame), in a fresh headless world on the game's real assets, so
// prefab and asset references in the text reach real files.
#include "FuzzTargets.hpp"

#include "app/App.hpp"
#include "platform/engine/core/Log.hpp"
#include "platform/engine/core/Statics.hpp"
#include "platform/engine/core/World.hpp"
#include "platform/engine/scene/Prefab.hpp"
#include "platform/engine/scene/SceneLoader.hpp"
#include "platform/engine/scene/SceneManager.hpp"
#include "platform/engine/scene/Template.hpp"

#include <string>
#include <vector>

namespace rr::fuzz {

void SceneInput(const uint8_t* data, size_t size) {
  static const bool registered = [] {
    App::RegisterAllTypes();
    Log::SetStderr(false);
    return true;
  }();
  (void)registered;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  StaticRegistry::ResetAll();
  {
    WorldOptions options;
    options.dataDir = FreshFolder("scene-data").string();
    options.assetsDir = RR_FUZZ_ASSETS;
    World world(options);
    App::InstallSystems(world, true);
    world.Scenes().ReadBuild();
    if (!world.DataErrors().empty()) Fail("the game's own assets report data errors: " + world.DataErrors().front());

    // A broken scene reports why and loads nothing.
    const size_t objectsBefore = world.ObjectCount();
    if (world.Scenes().LoadNowFromText("fuzz.json", text)) {
      world.Step(2);
    } else {
      if (world.DataErrors().empty()) Fail("a scene that did not load reported no error");
      if (world.ObjectCount() != objectsBefore) Fail("a scene that did not load left objects behind");
    }

    // A broken prefab reports why and yields nothing.
    std::vector<std::string> errors;
    std::shared_ptr<const Prefab> prefab = SceneLoader::ReadPrefabText("fuzz.json", text, world.Assets(), errors);
    if (prefab) {
      world.Spawn(Template::FromPrefab(prefab));
      world.Step(1);
    } else if (errors.empty()) {
      Fail("a prefab that did not load reported no error");
    }
  }
  StaticRegistry::ResetAll();
}

}  // namespace rr::fuzz
