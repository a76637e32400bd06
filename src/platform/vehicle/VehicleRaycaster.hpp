// The wheels' ground probe: the nearest solid surface along a wheel's suspension ray, never the
// vehicle's own body and never a zone (a truck driving through a finish zone keeps its grip).
//
// A wheel's ray is short and starts at the chassis, so the probe does not search the whole
// world for each one: at the first ray of each substep it asks the broadphase once for what
// lies in a box around the chassis that holds every wheel's ray, and tests the rays of that
// substep against those candidates only. A ray that leaves the box (a wheel far outside the
// chassis) is tested against the whole world as before, so the answer is always what a world
// ray test finds; against a box it is computed exactly rather than by the general iteration.
#pragma once

#include <BulletDynamics/Vehicle/btVehicleRaycaster.h>
#include <LinearMath/btVector3.h>

#include <cstdint>
#include <vector>

class btCollisionObject;

namespace rr {

class StepWorld;

class VehicleRaycaster : public btVehicleRaycaster {
 public:
  VehicleRaycaster(StepWorld& world, const btCollisionObject* chassis) : world_(world), chassis_(chassis) {}
  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override;

  // Rays tested against the whole world because they left the candidate box (for tests).
  int64_t WorldQueries() const { return worldQueries_; }

 private:
  void Refresh(const btVector3& from, const btVector3& to);

  StepWorld& world_;
  const btCollisionObject* chassis_;
  uint64_t substep_ = ~uint64_t{0};  // the substep the candidates are for
  btVector3 boxMin_{0, 0, 0}, boxMax_{0, 0, 0};
  std::vector<const btCollisionObject*> candidates_;
  int64_t worldQueries_ = 0;
};

}  // namespace rr
