/*
 * Enters the subsystem's component types in the one shared type registry, each under a string
 * equal to its class name.
 */
#include "vehicle/RegisterVehicleGameTypes.hpp"

#include "platform/engine/core/TypeRegistry.hpp"
#include "vehicle/ArrowController.hpp"
#include "vehicle/BoosterEffect.hpp"
#include "vehicle/CameraRotationManager.hpp"
#include "vehicle/LevelHost.hpp"
#include "vehicle/LookAt.hpp"
#include "vehicle/Movement.hpp"
#include "vehicle/ObjectTransform.hpp"
#include "vehicle/ShakeCamera.hpp"
#include "vehicle/TruckBodySuspension.hpp"
#include "vehicle/TruckEffects.hpp"
#include "vehicle/VehicleActionControls.hpp"
#include "vehicle/VehicleBoosterEffect.hpp"
#include "vehicle/VehiclePlayer.hpp"
#include "vehicle/VehicleReset.hpp"
#include "vehicle/VehicleTransformReset.hpp"

// A new component needs both its include above and an Add line here. The name passed is a plain
// string that the compiler does not compare with the type, so a class rename must be carried over
// by hand.
void RegisterVehicleGameTypes() {
  auto& r = rr::TypeRegistry::Instance();
  // LevelHost has pure virtual methods, so no object of exactly this type can be made; the entry
  // stands for the interface.
  r.Add<LevelHost>("LevelHost");
  r.Add<TruckEffects>("TruckEffects");
  r.Add<VehicleTransformReset>("VehicleTransformReset");
  r.Add<VehicleReset>("VehicleReset");
  r.Add<VehicleBoosterEffect>("VehicleBoosterEffect");
  r.Add<BoosterEffect>("BoosterEffect");
  r.Add<VehiclePlayer>("VehiclePlayer");
  r.Add<VehicleActionControls>("VehicleActionControls");
  r.Add<CameraRotationManager>("CameraRotationManager");
  r.Add<ShakeCamera>("ShakeCamera");
  r.Add<LookAt>("LookAt");
  r.Add<TruckBodySuspension>("TruckBodySuspension");
  r.Add<ArrowController>("ArrowController");
  r.Add<Movement>("Movement");
  r.Add<ObjectTransform>("ObjectTransform");
}
