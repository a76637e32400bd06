// Bullet's dynamics world, stepped our way: one fixed step of the game is split into equal
// internal substeps. Forces (gravity included) set before the step act for all of its substeps
// and are cleared after it, so a force added between two steps moves a body in the next step
// only. Kinematic bodies get their velocity from how far the game moved them since the last step.
#pragma once

#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>

namespace rr {

class StepWorld : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

  // Called around each internal substep.
  class Hooks {
   public:
    virtual ~Hooks() = default;
    virtual void BeforeSubstep(int /*index*/) {}
    virtual void AfterSubstep(int /*index*/) {}
  };

  void FixedStep(btScalar dt, int substeps, Hooks* hooks);

  // The actions (vehicles) in the world, in the order they were added.
  int ActionCount() const { return m_actions.size(); }
  btActionInterface* Action(int i) const { return m_actions[i]; }
};

}  // namespace rr
