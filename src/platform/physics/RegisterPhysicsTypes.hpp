// Lists the physics library's components in the registry.
#pragma once

namespace rr {
void RegisterPhysicsTypes();
}
