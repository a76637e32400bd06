#include "vehicle/VehicleGameTypes.hpp"

#include "platform/engine/TypeRegistry.hpp"

void RegisterVehicleGameTypes() {
  [[maybe_unused]] auto& r = rr::TypeRegistry::Instance();
}
