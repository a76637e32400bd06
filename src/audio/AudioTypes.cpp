#include "audio/AudioTypes.hpp"

#include "platform/engine/TypeRegistry.hpp"

void RegisterAudioTypes() {
  [[maybe_unused]] auto& r = rr::TypeRegistry::Instance();
}
