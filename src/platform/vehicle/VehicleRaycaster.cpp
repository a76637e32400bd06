/*
 * Finds the nearest surface along a ray for Bullet's raycast vehicle. castRay calls Refresh when
 * the world's substep serial has changed, so the rays of one substep share one box and one
 * candidate list. A ray with both ends in the box is tested against that list, any other goes to
 * the world's ray test; both paths leave their best hit in the same Callback, from which the
 * result is filled.
 */
#include "platform/vehicle/VehicleRaycaster.hpp"

#include "platform/physics/RayBox.hpp"
#include "platform/physics/StepWorld.hpp"

#include <BulletCollision/BroadphaseCollision/btBroadphaseInterface.h>
#include <BulletCollision/BroadphaseCollision/btBroadphaseProxy.h>
#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCollisionShape.h>

namespace rr {

namespace {

struct Callback : btCollisionWorld::ClosestRayResultCallback {
  using ClosestRayResultCallback::ClosestRayResultCallback;
  const btCollisionObject* chassis = nullptr;
  // Serves both paths: the world's rayTest consults it for the objects it meets, and Refresh while
  // gathering. The base version adds the collision group and mask check.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o == chassis || (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE)) return false;
    return ClosestRayResultCallback::needsCollision(proxy);
  }
};

bool Inside(const btVector3& p, const btVector3& lo, const btVector3& hi) {
  return p.x() >= lo.x() && p.y() >= lo.y() && p.z() >= lo.z() && p.x() <= hi.x() && p.y() <= hi.y() && p.z() <= hi.z();
}

}  // namespace

void VehicleRaycaster::Refresh(const btVector3& from, const btVector3& to) {
  substep_ = world_.SubstepSerial();
  candidates_.clear();
  // The chassis as it stands now, grown by a ray's length and a margin on every side: the wheels
  // hang from the chassis, so their rays lie in it.
  btVector3 lo, hi;
  chassis_->getCollisionShape()->getAabb(chassis_->getWorldTransform(), lo, hi);
  // Only the first ray of a substep sets the growth: one of 0.9 m widens the box by 1.4 m on each
  // side. A longer ray later in the substep is still caught by the Inside checks in castRay.
  const btScalar grow = (to - from).length() + btScalar(0.5);
  boxMin_ = lo - btVector3(grow, grow, grow);
  boxMax_ = hi + btVector3(grow, grow, grow);
  struct Collect : btBroadphaseAabbCallback {
    const Callback* filter = nullptr;
    std::vector<const btCollisionObject*>* out = nullptr;
    bool process(const btBroadphaseProxy* proxy) override {
      // rayTestSingle does not call needsCollision, so the chassis and objects without contact
      // response must be kept out of the list here.
      if (filter->needsCollision(const_cast<btBroadphaseProxy*>(proxy)))
        out->push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
      return true;
    }
  } collect;
  Callback filter(from, to);
  filter.chassis = chassis_;
  collect.filter = &filter;
  collect.out = &candidates_;
  world_.getBroadphase()->aabbTest(boxMin_, boxMax_, collect);
}

void* VehicleRaycaster::castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) {
  Callback cb(from, to);
  cb.chassis = chassis_;
  if (world_.SubstepSerial() != substep_) Refresh(from, to);
  // A segment between two points of a box stays within the box, so checking the ends is enough.
  if (Inside(from, boxMin_, boxMax_) && Inside(to, boxMin_, boxMax_)) {
    // Whatever the ray's box meets lies in the candidate box, so the candidates hold it.
    const btTransform fromT(btMatrix3x3::getIdentity(), from), toT(btMatrix3x3::getIdentity(), to);
    for (const btCollisionObject* o : candidates_) {
      const btBroadphaseProxy* proxy = o->getBroadphaseHandle();
      if (!proxy || !SegmentMeetsBox(from, to, proxy->m_aabbMin, proxy->m_aabbMax)) continue;
      const btCollisionShape* shape = o->getCollisionShape();
      btScalar fraction = 1;
      btVector3 normal;
      if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE &&
          RayIntoBox(from, to, *static_cast<const btBoxShape*>(shape), o->getWorldTransform(), fraction, normal)) {
        if (fraction < cb.m_closestHitFraction) {
          cb.m_closestHitFraction = fraction;
          cb.m_collisionObject = o;
          cb.m_hitNormalWorld = normal;
          cb.m_hitPointWorld.setInterpolate3(from, to, fraction);
        }
        // A box that was hit is finished here even when it lies beyond the best hit so far; when
        // RayIntoBox returns false, the box still gets the general test below.
        continue;
      }
      btCollisionWorld::rayTestSingle(fromT, toT, const_cast<btCollisionObject*>(o), o->getCollisionShape(),
                                      o->getWorldTransform(), cb);
      if (cb.m_closestHitFraction == 0) break;
    }
  } else {
    ++worldQueries_;
    world_.rayTest(from, to, cb);
  }
  // Null tells btRaycastVehicle that the wheel found no ground; result is left unwritten.
  if (!cb.hasHit()) return nullptr;
  result.m_hitPointInWorld = cb.m_hitPointWorld;
  result.m_hitNormalInWorld = cb.m_hitNormalWorld.normalized();
  result.m_distFraction = cb.m_closestHitFraction;
  return const_cast<btCollisionObject*>(cb.m_collisionObject);
}

}  // namespace rr
