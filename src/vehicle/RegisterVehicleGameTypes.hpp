// Lists the player vehicle and camera subsystem's components in the registry.
#pragma once

void RegisterVehicleGameTypes();
