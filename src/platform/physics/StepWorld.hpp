// Bullet's dynamics world, stepped our way: one fixed step of the game is split into equal
// internal substeps. Forces (gravity included) set before the step act for all of its substeps
// and are cleared after it, so a force added between two steps moves a body in the next step
// only. Kinematic bodies get their velocity from how far the game moved them since the last step.
#pragma once

#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>

#include <cstdint>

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

  // Counts the internal substeps taken so far: what was found in one substep is still true
  // within it.
  uint64_t SubstepSerial() const { return substepSerial_; }

  // The actions (vehicles) in the world, in the order they were added.
  int ActionCount() const { return m_actions.size(); }
  btActionInterface* Action(int i) const { return m_actions[i]; }

 protected:
  void internalSingleStepSimulation(btScalar timeStep) override {
    ++substepSerial_;
    btDiscreteDynamicsWorld::internalSingleStepSimulation(timeStep);
  }

 private:
  uint64_t substepSerial_ = 0;
};

}  // namespace rr
