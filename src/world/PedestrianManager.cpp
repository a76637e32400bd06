/*
 * Binds the five fields of the pedestrian record to their data names. PedestrianTrigger.hpp is
 * included here because the header only forward-declares that class.
 */
#include "world/PedestrianManager.hpp"

#include "world/PedestrianTrigger.hpp"

void PedestrianManager::Reflect(rr::TypeBuilder<PedestrianManager>& t) {
  t.Field("pedestrianState", &PedestrianManager::pedestrianState)
      .Field("passengerHeadPanel", &PedestrianManager::passengerHeadPanel)
      .Field("passengerCapsuleCollider", &PedestrianManager::passengerCapsuleCollider)
      .Field("pedestrianTrigger", &PedestrianManager::pedestrianTrigger)
      .Field("pedestrianTriggerBoxCollider", &PedestrianManager::pedestrianTriggerBoxCollider);
}
