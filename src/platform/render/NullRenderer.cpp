/*
 * Gives a world one shared do-nothing renderer and words the refusal of screenshots.
 */
#include "platform/render/NullRenderer.hpp"

#include <memory>

namespace rr {

NullRenderer& NullRenderer::Of(World& world) {
  if (auto* r = world.GetSystem<NullRenderer>()) return *r;
  auto r = std::unique_ptr<NullRenderer>(new NullRenderer());
  // Taken before the move empties r; the object itself stays at its heap address.
  NullRenderer& ref = *r;
  world.AddSystem(std::move(r));
  return ref;
}

bool NullRenderer::Refuse(const std::string& path, std::string& why) {
  why = "a headless run draws nothing, so " + path +
        " cannot be written (leave out --headless; SDL_VIDEODRIVER=offscreen draws without a display)";
  return false;
}

}  // namespace rr
