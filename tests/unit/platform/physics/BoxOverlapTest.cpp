// The zone overlap test against the library's own box-box contacts, on boxes placed at random.
#include "platform/physics/BoxOverlap.hpp"

#include <BulletCollision/CollisionDispatch/btBoxBoxDetector.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <gtest/gtest.h>

#include <random>

namespace rr::test {
namespace {

// Whether the library finds a contact point between the two boxes.
bool LibrarySaysTouching(const btBoxShape& a, const btTransform& ta, const btBoxShape& b, const btTransform& tb) {
  struct Result : btDiscreteCollisionDetectorInterface::Result {
    bool any = false;
    void setShapeIdentifiersA(int, int) override {}
    void setShapeIdentifiersB(int, int) override {}
    void addContactPoint(const btVector3&, const btVector3&, btScalar depth) override { any |= depth <= 0; }
  } result;
  btDiscreteCollisionDetectorInterface::ClosestPointInput in;
  in.m_transformA = ta;
  in.m_transformB = tb;
  btBoxBoxDetector(&a, &b).getClosestPoints(in, result, nullptr);
  return result.any;
}

TEST(BoxOverlapTest, AgreesWithTheLibrarysBoxContactsOnRandomPairs) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> size(0.05f, 3), place(-2.5f, 2.5f), turn(-3.2f, 3.2f);
  auto pose = [&] {
    btQuaternion q;
    q.setEulerZYX(turn(rng), turn(rng), turn(rng));
    return btTransform(q, btVector3(place(rng), place(rng), place(rng)));
  };
  int overlapping = 0, apart = 0, compared = 0;
  for (int i = 0; i < 4000; ++i) {
    const btVector3 ha(size(rng), size(rng), size(rng)), hb(size(rng), size(rng), size(rng));
    // Thin boards and flat slabs too.
    const btVector3 hbThin = i % 4 == 0 ? btVector3(hb.x(), 0.035f, hb.z()) : hb;
    const btTransform ta = pose(), tb = pose();
    const btVector3 fuzz(2e-3f, 2e-3f, 2e-3f);
    const bool mine = BoxesOverlap(ta, ha, tb, hbThin);
    // Cases within a hair of touching may go either way.
    if (mine != BoxesOverlap(ta, ha + fuzz, tb, hbThin + fuzz) ||
        mine != BoxesOverlap(ta, ha - fuzz, tb, hbThin - fuzz))
      continue;
    btBoxShape a(ha), b(hbThin);
    a.setMargin(0);
    b.setMargin(0);
    ++compared;
    (mine ? overlapping : apart)++;
    ASSERT_EQ(mine, LibrarySaysTouching(a, ta, b, tb)) << "case " << i;
  }
  EXPECT_GT(overlapping, 500);
  EXPECT_GT(apart, 500);
  EXPECT_GT(compared, 3800);
}

TEST(BoxOverlapTest, EdgeToEdgeAndFaceToFace) {
  const btVector3 h(0.5f, 0.5f, 0.5f);
  const btTransform at(btQuaternion::getIdentity(), btVector3(0, 0, 0));
  // Face to face: apart by a hair, then touching.
  EXPECT_FALSE(BoxesOverlap(at, h, btTransform(btQuaternion::getIdentity(), btVector3(1.001f, 0, 0)), h));
  EXPECT_TRUE(BoxesOverlap(at, h, btTransform(btQuaternion::getIdentity(), btVector3(0.999f, 0.9f, 0)), h));
  // Both turned 45 degrees about different axes: only their edges can meet, along x.
  const btTransform aroundY(btQuaternion(btVector3(0, 1, 0), SIMD_PI / 4), btVector3(0, 0, 0));
  const btScalar reach = 0.5f * std::sqrt(2.0f);
  auto bAt = [&](btScalar x) { return btTransform(btQuaternion(btVector3(1, 0, 0), SIMD_PI / 4), btVector3(x, 0, 0)); };
  // a reaches reach along x; b's edge parallel to x reaches 0.5 along x from its centre.
  EXPECT_TRUE(BoxesOverlap(aroundY, h, bAt(reach + 0.49f), h));
  EXPECT_FALSE(BoxesOverlap(aroundY, h, bAt(reach + 0.51f), h));
}

}  // namespace
}  // namespace rr::test
