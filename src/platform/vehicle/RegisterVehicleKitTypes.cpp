/*
 * Adds the vehicle kit's components to the shared TypeRegistry, each under a string equal to its
 * class name; a new component of the kit needs a line of its own here.
 */
#include "platform/vehicle/RegisterVehicleKitTypes.hpp"

#include "platform/vehicle/AIDriver.hpp"
#include "platform/vehicle/EngineSound.hpp"
#include "platform/vehicle/FollowCamera.hpp"
#include "platform/vehicle/TouchDriveButtons.hpp"
#include "platform/vehicle/VehicleController.hpp"
#include "platform/vehicle/Wheel.hpp"

namespace rr {

void RegisterVehicleKitTypes() {
  auto& r = TypeRegistry::Instance();
  r.Add<Wheel>("Wheel");
  r.Add<VehicleController>("VehicleController");
  r.Add<AIDriver>("AIDriver");
  r.Add<TouchDriveButtons>("TouchDriveButtons");
  r.Add<FollowCamera>("FollowCamera");
  r.Add<EngineSound>("EngineSound");
}

}  // namespace rr
