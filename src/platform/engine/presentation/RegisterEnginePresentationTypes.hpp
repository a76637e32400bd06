// Lists the engine's scene presentation types (cameras, lights, meshes, sky, particles,
// textures, sprites, materials) in the registry.
#pragma once

namespace rr {
void RegisterEnginePresentationTypes();
}  // namespace rr
