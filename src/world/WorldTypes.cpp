/*
 * Registers VehicleOpponentManager with the type registry under its own class name.
 */
#include "world/WorldTypes.hpp"

#include "platform/engine/TypeRegistry.hpp"
#include "world/VehicleOpponentManager.hpp"

void RegisterWorldTypes() {
  auto& r = rr::TypeRegistry::Instance();
  r.Add<VehicleOpponentManager>("VehicleOpponentManager");
}
