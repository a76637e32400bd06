/*
 * Replaces the base start-up without calling it, because that would overwrite the wheel list with
 * the controller's.
 */
#include "vehicle/VehicleReset.hpp"

#include "platform/engine/core/SceneObject.hpp"

void VehicleReset::OnStart() {
  instance = this;
  carController = Owner().GetComponent<rr::VehicleController>();
}

void VehicleReset::OnDestroy() {
  // A later starter may hold `instance` by now, so only its holder clears it.
  if (instance == this) instance = nullptr;
}

void VehicleReset::Reflect(rr::TypeBuilder<VehicleReset>& t) { t.Base<VehicleTransformReset>(); }
