// Lists the audio subsystem's components in the registry.
#pragma once

void RegisterAudioTypes();
