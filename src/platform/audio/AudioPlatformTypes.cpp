/*
 * Adds the engine sound component to the shared type registry.
 */
#include "platform/audio/AudioPlatformTypes.hpp"

#include "platform/audio/EngineSound.hpp"

namespace rr {

void RegisterAudioPlatformTypes() { TypeRegistry::Instance().Add<EngineSound>("EngineSound"); }

}  // namespace rr
