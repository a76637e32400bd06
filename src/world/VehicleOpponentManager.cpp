#include "world/VehicleOpponentManager.hpp"

void VehicleOpponentManager::Reflect(rr::TypeBuilder<VehicleOpponentManager>& t) {
  t.Field("aiCarController", &VehicleOpponentManager::aiCarController);
}
