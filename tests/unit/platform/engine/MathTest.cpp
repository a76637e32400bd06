// Rotations: Euler angles (Z, then X, then Y) round-trip, and the helpers agree with each other.
#include "platform/engine/core/Math.hpp"

#include <gtest/gtest.h>

namespace rr {
namespace {

TEST(MathTest, EulerRoundTripsIncludingNearGimbalLock) {
  const Vec3 cases[] = {{0, 0, 0},   {10, 20, 30}, {0, 180, 0}, {0, 270, 0},
                        {45, 90, 0}, {350, 10, 5}, {89, 30, 0}, {90, 30, 0}};
  for (Vec3 e : cases) {
    Quat q = Quat::Euler(e);
    Quat back = Quat::Euler(q.ToEuler());
    // The two rotations are compared, not the angle triples: with X at 90 degrees several triples
    // give the same rotation, so the numbers may come back different though nothing is lost.
    EXPECT_LT(Angle(q, back), 0.05f) << e.x << " " << e.y << " " << e.z;
  }
  Vec3 e = Quat::Euler(0, -180, 0).ToEuler();
  EXPECT_NEAR(e.y, 180, 1e-3);  // reported in [0, 360)
}

TEST(MathTest, YawTurnsForwardTowardRightAndLookRotationInverts) {
  Vec3 f = Quat::Euler(0, 90, 0) * Vec3::Forward();
  EXPECT_NEAR(f.x, 1, 1e-6);
  EXPECT_NEAR(f.z, 0, 1e-6);
  Quat q = Quat::LookRotation({1, 0, 1});
  Vec3 g = q * Vec3::Forward();
  EXPECT_NEAR(g.x, std::sqrt(0.5f), 1e-5);
  EXPECT_NEAR(q.ToEuler().y, 45, 1e-3);
}

TEST(MathTest, MatrixInverseAndRounding) {
  Mat4 m = Mat4::TRS({1, 2, 3}, Quat::Euler(10, 20, 30), {2, 2, 2});
  Vec3 p = m.AffineInverse().TransformPoint(m.TransformPoint({4, 5, 6}));
  EXPECT_NEAR(p.x, 4, 1e-4);
  EXPECT_NEAR(p.z, 6, 1e-4);
  // These halves are exact in a float, so they are true ties. 90.5 and 12.5 go down and 91.5 goes
  // up, each to its even neighbour; rounding halves up would give 91 and 13.
  EXPECT_EQ(RoundHalfEven(90.5f), 90);
  EXPECT_EQ(RoundHalfEven(91.5f), 92);
  EXPECT_EQ(RoundHalfEven(12.5f), 12);
  // The short way round from 350 to 10 is +20, not -340.
  EXPECT_NEAR(DeltaAngle(350, 10), 20, 1e-4);
}

}  // namespace
}  // namespace rr
