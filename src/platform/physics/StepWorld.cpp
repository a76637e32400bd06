#include "platform/physics/StepWorld.hpp"

#include "platform/physics/RayBox.hpp"

#include <BulletCollision/BroadphaseCollision/btBroadphaseInterface.h>
#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>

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

btScalar StepWorld::SafeTravel(const btRigidBody& body, const btVector3& motion) {
  const btCollisionShape* shape = body.getCollisionShape();
  if (shape->getShapeType() != BOX_SHAPE_PROXYTYPE) return body.getCcdMotionThreshold();
  const btVector3 half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
  const btScalar thinnest = half.minAxis() == 0 ? half.x() : half.minAxis() == 1 ? half.y() : half.z();
  const btScalar length = motion.length();
  if (length <= SIMD_EPSILON) return thinnest;
  // Travel t along unit u takes the box t * |u.n| into a surface of normal n, and its centre
  // crosses it at sum(h_i |n_i|); the least of the ratio over all n is min(h_i / |u_i|).
  const btVector3 u = (motion / length) * body.getWorldTransform().getBasis();
  btScalar safe = BT_LARGE_FLOAT;
  for (int i = 0; i < 3; ++i)
    if (btFabs(u[i]) > SIMD_EPSILON) safe = std::min(safe, half[i] / btFabs(u[i]));
  return std::max(safe, thinnest);
}

void StepWorld::createPredictiveContacts(btScalar timeStep) {
  // The library sweeps a body whose travel beats its threshold: a box's threshold follows the
  // direction it moves in this substep.
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody* body = m_nonStaticRigidBodies[i];
    if (body->getCcdMotionThreshold() == 0 || !body->isActive() || body->isStaticOrKinematicObject()) continue;
    if (body->getCollisionShape()->getShapeType() != BOX_SHAPE_PROXYTYPE) continue;
    body->setCcdMotionThreshold(SafeTravel(*body, body->getLinearVelocity()));
  }
  btOverlappingPairCache* pairs = getBroadphase()->getOverlappingPairCache();
  sweepStep_ = timeStep;
  sweepFilter_.world = this;
  sweepFilter_.inner = pairs->getOverlapFilterCallback();
  // The library's sweeps ask the pair cache which objects a fast body may meet.
  pairs->setOverlapFilterCallback(&sweepFilter_);
  btDiscreteDynamicsWorld::createPredictiveContacts(timeStep);
  pairs->setOverlapFilterCallback(sweepFilter_.inner);
}

bool StepWorld::KeepsPace(const btCollisionObject& fast, const btCollisionObject& other) const {
  const btRigidBody* mover = btRigidBody::upcast(&fast);
  const btRigidBody* carrier = btRigidBody::upcast(&other);
  if (!mover || !carrier || carrier->isStaticObject()) return false;
  const btVector3& at = mover->getCenterOfMassPosition();
  const btVector3 apart = mover->getLinearVelocity() - carrier->getVelocityInLocalPoint(at - carrier->getCenterOfMassPosition());
  const btScalar safe = SafeTravel(*mover, apart);
  return apart.length2() * sweepStep_ * sweepStep_ <= safe * safe;
}

bool StepWorld::SweepFilter::needBroadphaseCollision(btBroadphaseProxy* other, btBroadphaseProxy* fast) const {
  if (world->KeepsPace(*static_cast<const btCollisionObject*>(fast->m_clientObject),
                       *static_cast<const btCollisionObject*>(other->m_clientObject)))
    return false;
  if (inner) return inner->needBroadphaseCollision(other, fast);
  // The library's own rule when no filter is set.
  return (other->m_collisionFilterGroup & fast->m_collisionFilterMask) != 0 &&
         (fast->m_collisionFilterGroup & other->m_collisionFilterMask) != 0;
}

void StepWorld::integrateTransforms(btScalar timeStep) {
  if (!getDispatchInfo().m_useContinuous) {
    btDiscreteDynamicsWorld::integrateTransforms(timeStep);
    return;
  }
  ClampFastMotions(timeStep);
  // The library's predictive contacts (made before the solver) stay; only its second sweep,
  // which clamps the motion here, gives way to ClampFastMotions.
  getDispatchInfo().m_useContinuous = false;
  btDiscreteDynamicsWorld::integrateTransforms(timeStep);
  getDispatchInfo().m_useContinuous = true;
  // The velocities stay what the solver made them; only this substep's travel was shortened.
  for (const Clamped& c : clamped_) {
    c.body->setLinearVelocity(c.linear);
    c.body->setAngularVelocity(c.angular);
  }
  clamped_.clear();
}

void StepWorld::ClampFastMotions(btScalar timeStep) {
  clamped_.clear();
  sweepStep_ = timeStep;
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody* body = m_nonStaticRigidBodies[i];
    if (!body->isActive() || body->isStaticOrKinematicObject()) continue;
    // Compounds (the trucks) are not swept, as the library's own rule has it.
    if (body->getCcdMotionThreshold() == 0 || !body->getCollisionShape()->isConvex()) continue;
    // The centre's path as the integration will take it (its turn does not move the centre).
    const btVector3 from = body->getWorldTransform().getOrigin(), to = from + body->getLinearVelocity() * timeStep;
    const btScalar safe = SafeTravel(*body, to - from);
    if ((to - from).length2() <= safe * safe) continue;
    const btScalar fraction = FreeFraction(*body, from, to);
    if (fraction >= 1) continue;
    // Integrating a fraction of the velocity over the whole substep is integrating the velocity
    // over that fraction of it.
    clamped_.push_back({body, body->getLinearVelocity(), body->getAngularVelocity()});
    body->setLinearVelocity(body->getLinearVelocity() * fraction);
    body->setAngularVelocity(body->getAngularVelocity() * fraction);
  }
}

btScalar StepWorld::FreeFraction(const btRigidBody& body, const btVector3& from, const btVector3& to) {
  btBroadphaseProxy* self = const_cast<btBroadphaseProxy*>(body.getBroadphaseHandle());
  if (!self) return 1;
  btOverlappingPairCache* pairs = getBroadphase()->getOverlappingPairCache();
  // What the path meets, with the filters the library's sweep applied: not itself, only what
  // the body would collide with and push against.
  struct Collect : btBroadphaseAabbCallback {
    const StepWorld* world = nullptr;
    const btCollisionObject* me = nullptr;
    btBroadphaseProxy* self = nullptr;
    btOverlappingPairCache* pairs = nullptr;
    btDispatcher* dispatcher = nullptr;
    std::vector<const btCollisionObject*>* out = nullptr;
    bool process(const btBroadphaseProxy* proxy) override {
      auto* other = static_cast<btCollisionObject*>(proxy->m_clientObject);
      if (other == me) return true;
      auto* p = const_cast<btBroadphaseProxy*>(proxy);
      if (!pairs->needsBroadphaseCollision(p, self) || world->KeepsPace(*me, *other)) return true;
      if (!dispatcher->needsCollision(me, other) || !dispatcher->needsResponse(me, other)) return true;
      out->push_back(other);
      return true;
    }
  } collect;
  collect.world = this;
  collect.me = &body;
  collect.self = self;
  collect.pairs = pairs;
  collect.dispatcher = getDispatcher();
  candidates_.clear();
  collect.out = &candidates_;
  const btScalar radius = body.getCcdSweptSphereRadius();
  const btVector3 grow(radius, radius, radius);
  btVector3 lo = from, hi = from;
  lo.setMin(to);
  hi.setMax(to);
  getBroadphase()->aabbTest(lo - grow, hi + grow, collect);
  if (candidates_.empty()) return 1;

  btCollisionWorld::ClosestRayResultCallback hit(from, to);
  const btTransform fromT(btMatrix3x3::getIdentity(), from), toT(btMatrix3x3::getIdentity(), to);
  for (const btCollisionObject* o : candidates_) {
    const btBroadphaseProxy* proxy = o->getBroadphaseHandle();
    if (!proxy || !SegmentMeetsBox(from, to, proxy->m_aabbMin, proxy->m_aabbMax)) continue;
    const btCollisionShape* shape = o->getCollisionShape();
    if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
      btScalar fraction = 1;
      btVector3 normal;
      if (RayIntoBox(from, to, *static_cast<const btBoxShape*>(shape), o->getWorldTransform(), fraction, normal) &&
          fraction < hit.m_closestHitFraction)
        hit.m_closestHitFraction = fraction;
      continue;
    }
    rayTestSingle(fromT, toT, const_cast<btCollisionObject*>(o), shape, o->getWorldTransform(), hit);
  }
  if (hit.m_closestHitFraction >= 1) return 1;
  // The body's swept sphere touches a radius before its centre would.
  const btScalar length = (to - from).length();
  return std::max(btScalar(0), hit.m_closestHitFraction - radius / length);
}

}  // namespace rr
