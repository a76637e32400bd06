// Lists the engine's UI types in the registry and adds the UI event system to a world.
#pragma once

namespace rr {
class World;
void RegisterEngineUiTypes();
// Adding systems while a frame runs them is not safe, so worlds get them up front.
void InstallUiSystems(World& world);
}  // namespace rr
