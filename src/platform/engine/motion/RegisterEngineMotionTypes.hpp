// Lists the engine's tween, timeline and animator types in the registry and adds the tween
// system to a world.
#pragma once

namespace rr {
class World;
void RegisterEngineMotionTypes();
void InstallMotionSystems(World& world);
}  // namespace rr
