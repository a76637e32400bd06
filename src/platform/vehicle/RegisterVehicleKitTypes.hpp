// Lists the vehicle kit's components in the registry.
#pragma once

namespace rr {
void RegisterVehicleKitTypes();
}
