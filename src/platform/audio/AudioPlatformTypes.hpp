// Lists the sound device library's components in the registry.
#pragma once

namespace rr {
void RegisterAudioPlatformTypes();
}  // namespace rr
