// Lists the engine layer's own components in the registry.
#pragma once

namespace rr {
void RegisterEngineTypes();
}
