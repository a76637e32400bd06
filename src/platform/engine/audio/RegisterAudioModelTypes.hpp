// Lists the engine's audio model (sources, clips, mixers) in the registry and adds the audio
// system to a world.
#pragma once

namespace rr {
class World;
void RegisterAudioModelTypes();
void InstallAudioModelSystems(World& world);
}  // namespace rr
