#include "world/RegisterWorldTypes.hpp"

#include "platform/engine/core/TypeRegistry.hpp"
#include "world/DestructionEffect.hpp"
#include "world/ExplostionEffects.hpp"
#include "world/VehicleOpponentManager.hpp"

void RegisterWorldTypes() {
  auto& r = rr::TypeRegistry::Instance();
  r.Add<VehicleOpponentManager>("VehicleOpponentManager");
  r.Add<DestructionEffect>("DestructionEffect");
  r.Add<ExplostionEffects>("ExplostionEffects");
}
