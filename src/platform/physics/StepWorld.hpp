// Bullet's dynamics world, stepped our way: one fixed step of the game is split into equal
// internal substeps. Forces (gravity included) set before the step act for all of its substeps
// and are cleared after it, so a force added between two steps moves a body in the next step
// only. Kinematic bodies get their velocity from how far the game moved them since the last step.
// Fast bodies (those given a motion threshold) stop short of what their centre's path meets in a
// substep instead of jumping through it (the library's predictive contacts, then ClampFastMotions).
// A moving body that keeps pace with a fast one (boards pushed along by a truck, and by each other)
// is left out of its sweeps: relative to it the fast body moves too little to jump through it, and
// the substep's ordinary contacts hold them apart.
#pragma once

#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>

#include <cstdint>
#include <vector>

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
  void integrateTransforms(btScalar timeStep) override;
  void createPredictiveContacts(btScalar timeStep) override;

 private:
  // The library's own continuous collision sweeps a sphere from each fast body twice a substep
  // (for predictive contacts, then to clamp the motion), by iteration against every shape on
  // the way: a fifth of a level's physics while crate boards fly. The clamp is done here
  // instead: each fast convex body casts its centre's path, against boxes exactly, and travels
  // only up to the first hit less its swept-sphere radius; the contacts of the next substep do
  // the rest.
  void ClampFastMotions(btScalar timeStep);
  // The fraction of the path `from` to `to` that `body` may travel, 1 when nothing is in the way.
  btScalar FreeFraction(const btRigidBody& body, const btVector3& from, const btVector3& to);

  // How far `body` may travel along `motion` in a substep without a sweep: the distance that
  // takes it half its own width into any surface, so its contacts still push it back out on
  // the side it came from. For a box that is min(h_i / |u_i|) over its axes (a flat board
  // pushed along the ground may go much further than its thickness); other shapes keep the
  // threshold they were given.
  static btScalar SafeTravel(const btRigidBody& body, const btVector3& motion);
  // Whether `fast`, swept over a substep of `sweepStep_`, passes `other` by too little to need
  // testing against it: `other` moves, and slower than the sweep's threshold apart from `fast`.
  bool KeepsPace(const btCollisionObject& fast, const btCollisionObject& other) const;
  // The pair filter while the library's sweeps run: the pairs that keep pace are left out, the
  // rest go to the filter the world was given.
  struct SweepFilter : btOverlapFilterCallback {
    const StepWorld* world = nullptr;
    btOverlapFilterCallback* inner = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* other, btBroadphaseProxy* fast) const override;
  };
  SweepFilter sweepFilter_;
  btScalar sweepStep_ = 0;

  struct Clamped {
    btRigidBody* body;
    btVector3 linear, angular;
  };
  std::vector<Clamped> clamped_;
  std::vector<const btCollisionObject*> candidates_;
  uint64_t substepSerial_ = 0;
};

}  // namespace rr
