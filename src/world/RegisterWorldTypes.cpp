/*
 * Adds twelve component types to the shared type registry, each under a string equal to its class
 * name. The class headers are included because Add is a template that needs the complete type.
 */
#include "world/RegisterWorldTypes.hpp"

#include "platform/engine/core/TypeRegistry.hpp"
#include "world/DestructionEffect.hpp"
#include "world/ExplostionEffects.hpp"
#include "world/ObjectPooling.hpp"
#include "world/OpponentManager.hpp"
#include "world/PedestrianManager.hpp"
#include "world/PedestrianTrigger.hpp"
#include "world/SceneryScatter.hpp"
#include "world/TownBuilder.hpp"
#include "world/VehicleOpponentManager.hpp"
#include "world/WaypointFollower.hpp"
#include "world/WaypointLoop.hpp"
#include "world/WaypointManager.hpp"

// A new component of this folder needs both its include and an Add line here; nothing registers
// itself. Records and enums such as ScatterItem are not components and have no line.
void RegisterWorldTypes() {
  auto& r = rr::TypeRegistry::Instance();
  r.Add<VehicleOpponentManager>("VehicleOpponentManager");
  r.Add<DestructionEffect>("DestructionEffect");
  r.Add<ExplostionEffects>("ExplostionEffects");
  r.Add<ObjectPooling>("ObjectPooling");
  r.Add<OpponentManager>("OpponentManager");
  r.Add<WaypointManager>("WaypointManager");
  r.Add<WaypointFollower>("WaypointFollower");
  r.Add<WaypointLoop>("WaypointLoop");
  r.Add<PedestrianManager>("PedestrianManager");
  r.Add<PedestrianTrigger>("PedestrianTrigger");
  r.Add<TownBuilder>("TownBuilder");
  r.Add<SceneryScatter>("SceneryScatter");
}
