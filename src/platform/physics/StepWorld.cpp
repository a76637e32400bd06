#include "platform/physics/StepWorld.hpp"

namespace rr {

void StepWorld::FixedStep(btScalar dt, int substeps, Hooks* hooks) {
  if (substeps < 1) substeps = 1;
  const btScalar h = dt / btScalar(substeps);
  saveKinematicState(dt);
  applyGravity();
  for (int i = 0; i < substeps; ++i) {
    if (hooks) hooks->BeforeSubstep(i);
    internalSingleStepSimulation(h);
    if (hooks) hooks->AfterSubstep(i);
  }
  clearForces();
}

}  // namespace rr
