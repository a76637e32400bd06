// An opponent truck's game component: points the AI driver at the player's truck when it comes
// into play and backs the truck off after a clash. The level scripts keep arrays of them.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/vehicle/AIDriver.hpp"

class TriggerManager;
class DestructionEffect;

class VehicleOpponentManager : public rr::Component {
 public:
  rr::Ref<rr::AIDriver> aiCarController;
  // The truck's trigger zone and destruction components; they come with the opponents.
  rr::Ref<TriggerManager> triggerManager;
  rr::Ref<DestructionEffect> destructionEffect;

  static void Reflect(rr::TypeBuilder<VehicleOpponentManager>& t);
};
