// The wheels' probe tests a substep's rays against what it found around the chassis at the
// first ray; whatever the path (boxes exactly, other shapes by Bullet's own test), each ray
// finds what a world ray test with the same filter (not the chassis, no zones) finds.
#include "platform/physics/StepWorld.hpp"
#include "platform/vehicle/VehicleRaycaster.hpp"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace rr::test {
namespace {

struct BareWorld {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  StepWorld world{&dispatcher, &broadphase, &solver, &config};
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> objects;

  ~BareWorld() {
    for (auto& o : objects) world.removeCollisionObject(o.get());
  }

  btCollisionObject* Box(btVector3 halfExtents, btVector3 at, bool zone = false, btScalar mass = 0,
                         btQuaternion turn = btQuaternion::getIdentity()) {
    shapes.push_back(std::make_unique<btBoxShape>(halfExtents));
    btVector3 inertia(0, 0, 0);
    if (mass > 0) shapes.back()->calculateLocalInertia(mass, inertia);
    auto body = std::make_unique<btRigidBody>(mass, nullptr, shapes.back().get(), inertia);
    body->setWorldTransform(btTransform(turn, at));
    if (zone) body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    world.addRigidBody(body.get());
    objects.push_back(std::move(body));
    return objects.back().get();
  }
};

// A world ray test with the probe's filter, written out independently.
const btCollisionObject* WorldHit(btCollisionWorld& world, const btCollisionObject* chassis, btVector3 from,
                                  btVector3 to, btScalar& fraction, btVector3& normal) {
  struct Callback : btCollisionWorld::ClosestRayResultCallback {
    using ClosestRayResultCallback::ClosestRayResultCallback;
    const btCollisionObject* chassis = nullptr;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      if (o == chassis || (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE)) return false;
      return ClosestRayResultCallback::needsCollision(proxy);
    }
  } cb(from, to);
  cb.chassis = chassis;
  world.rayTest(from, to, cb);
  fraction = cb.m_closestHitFraction;
  normal = cb.m_hitNormalWorld.normalized();
  return cb.hasHit() ? cb.m_collisionObject : nullptr;
}

TEST(VehicleRaycasterTest, EveryRayFindsWhatAWorldRayTestFinds) {
  BareWorld w;
  w.world.setGravity(btVector3(0, 0, 0));
  w.Box({50, 0.5f, 50}, {0, -0.5f, 0});                   // the ground
  w.Box({0.5f, 0.5f, 0.5f}, {1, 0.5f, 1.5f}, false, 10);  // a crate under the front right wheel
  w.Box({0.5f, 0.5f, 0.5f}, {-1, 0.5f, -1.5f}, true);     // a zone under the rear left wheel
  w.Box({0.5f, 0.5f, 0.5f}, {30, 0.5f, 0});               // a crate far off
  btCollisionObject* chassis = w.Box({1, 0.25f, 2}, {0, 1.5f, 0}, false, 500);
  VehicleRaycaster probe(w.world, chassis);
  w.world.stepSimulation(0.01f, 1, 0.01f);

  struct Ray {
    btVector3 from, to;
  };
  const Ray rays[] = {
      {{-1, 1.2f, 1.5f}, {-1, -0.2f, 1.5f}},        // front left: the ground
      {{1, 1.2f, 1.5f}, {1, -0.2f, 1.5f}},          // front right: the crate's top
      {{-1, 1.2f, -1.5f}, {-1, -0.2f, -1.5f}},      // rear left: through the zone to the ground
      {{0, 2, 0}, {0, 1, 0}},                       // through the chassis only: nothing
      {{0, 3, 0}, {0, 2.5f, 0}},                    // above everything: nothing
      {{30, 3, 0}, {30, 0.2f, 0}},                  // far outside the chassis: the far crate
      {{1, 1.2f, 1.5f}, {1, 0.9f, 1.5f}},           // short of the crate: nothing
      {{-1, 1.2f, 0.1f}, {-1, -0.2f, 0.1f}},        // the tilted slab's top
      {{-0.4f, 1.2f, 0.5f}, {-0.4f, -0.2f, 0.5f}},  // past the slab's edge, onto the ground
  };
  for (const Ray& r : rays) {
    SCOPED_TRACE(testing::Message() << "ray from " << r.from.y() << " at " << r.from.x() << ", " << r.from.z());
    btScalar expectedFraction = 1;
    btVector3 expectedNormal(0, 0, 0);
    const btCollisionObject* expected = WorldHit(w.world, chassis, r.from, r.to, expectedFraction, expectedNormal);
    btVehicleRaycaster::btVehicleRaycasterResult got;
    const void* hit = probe.castRay(r.from, r.to, got);
    EXPECT_EQ(hit, expected);
    if (expected) {
      EXPECT_NEAR(got.m_distFraction, expectedFraction, 1e-3f);
      EXPECT_GT(got.m_hitNormalInWorld.dot(expectedNormal), 0.999f);
      EXPECT_LT(got.m_hitPointInWorld.distance(r.from.lerp(r.to, expectedFraction)), 2e-3f);
    }
  }
  EXPECT_EQ(probe.WorldQueries(), 1);  // only the far ray left the box around the chassis
}

TEST(VehicleRaycasterTest, ANewSubstepSeesWhatMovedUnderTheWheels) {
  BareWorld w;
  w.world.setGravity(btVector3(0, 0, 0));
  w.Box({50, 0.5f, 50}, {0, -0.5f, 0});
  btCollisionObject* crate = w.Box({0.5f, 0.5f, 0.5f}, {20, 0.5f, 0}, false, 10);
  btCollisionObject* chassis = w.Box({1, 0.25f, 2}, {0, 1.5f, 0}, false, 500);
  VehicleRaycaster probe(w.world, chassis);
  const btVector3 from(1, 1.2f, 1.5f), to(1, -0.2f, 1.5f);
  btVehicleRaycaster::btVehicleRaycasterResult got;
  w.world.stepSimulation(0.01f, 1, 0.01f);
  EXPECT_NE(probe.castRay(from, to, got), crate);
  crate->setWorldTransform(btTransform(btQuaternion::getIdentity(), {1, 0.5f, 1.5f}));
  w.world.updateSingleAabb(crate);
  w.world.stepSimulation(0.01f, 1, 0.01f);
  EXPECT_EQ(probe.castRay(from, to, got), crate);
  EXPECT_EQ(probe.WorldQueries(), 0);
}

}  // namespace
}  // namespace rr::test
