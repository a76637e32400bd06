// The stuck detection and reset of VehicleTransformReset, for a truck whose wheel list is set in
// the scene rather than taken from its controller. The last one that started is `instance`.
#pragma once

#include "platform/engine/core/TypeRegistry.hpp"
#include "vehicle/VehicleTransformReset.hpp"

class VehicleReset : public VehicleTransformReset {
 public:
  static inline rr::Ref<VehicleReset> instance;

  // Registers as `instance` and takes the controller on this object; `wheels` stay as set.
  void OnStart() override;
  void OnDestroy() override;

  static void Reflect(rr::TypeBuilder<VehicleReset>& t);
};
