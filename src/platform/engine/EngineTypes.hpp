// Lists the engine layer's own components and assets in the registry, and adds the engine's
// systems (UI events, tweens, audio) to a world.
#pragma once

namespace rr {
class World;
void RegisterEngineTypes();
// Adding systems while a frame runs them is not safe, so worlds get them all up front.
void InstallEngineSystems(World& world);
}  // namespace rr
