/*
 * Adds VehiclePlayer to the shared type registry under its own name.
 */
#include "vehicle/VehicleGameTypes.hpp"

#include "platform/engine/TypeRegistry.hpp"
#include "vehicle/VehiclePlayer.hpp"

void RegisterVehicleGameTypes() {
  auto& r = rr::TypeRegistry::Instance();
  r.Add<VehiclePlayer>("VehiclePlayer");
}
