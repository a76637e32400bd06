/*
 * Tests segments against boxes by narrowing the fraction range 0 to 1, axis by axis, to the part
 * between that axis's two faces; an empty range is a miss.
 */
#include "platform/physics/RayBox.hpp"

#include <BulletCollision/CollisionShapes/btBoxShape.h>

#include <algorithm>

namespace rr {

bool SegmentMeetsBox(const btVector3& from, const btVector3& to, const btVector3& lo, const btVector3& hi) {
  btScalar t0 = 0, t1 = 1;
  const btVector3 d = to - from;
  for (int a = 0; a < 3; ++a) {
    // Nearly parallel to these faces: dividing by d would blow up, so only the start point
    // decides.
    if (btFabs(d[a]) < SIMD_EPSILON) {
      if (from[a] < lo[a] || from[a] > hi[a]) return false;
      continue;
    }
    btScalar inv = 1 / d[a];
    btScalar n = (lo[a] - from[a]) * inv, f = (hi[a] - from[a]) * inv;
    if (n > f) std::swap(n, f);
    t0 = std::max(t0, n);
    t1 = std::min(t1, f);
    // Equal ends pass, so a touch counts.
    if (t0 > t1) return false;
  }
  return true;
}

bool RayIntoBox(const btVector3& from, const btVector3& to, const btBoxShape& box, const btTransform& pose,
                btScalar& fraction, btVector3& normal) {
  // Works in the box's own axes; a rigid pose keeps fractions unchanged. With half 1, a.x = -3 and
  // d.x = 4, near is 0.5 and far 1: entry at 0.5, normal -x.
  const btVector3 half = box.getHalfExtentsWithMargin();
  const btTransform toLocal = pose.inverse();
  const btVector3 a = toLocal(from), d = toLocal(to) - a;
  btScalar enter = 0, leave = 1;
  int enterAxis = -1;
  btScalar enterSign = 0;
  for (int axis = 0; axis < 3; ++axis) {
    if (btFabs(d[axis]) < SIMD_EPSILON) {
      if (a[axis] < -half[axis] || a[axis] > half[axis]) return false;
      continue;
    }
    const btScalar inv = 1 / d[axis];
    btScalar near = (-half[axis] - a[axis]) * inv, far = (half[axis] - a[axis]) * inv;
    btScalar sign = -1;  // entering through the face on the minus side
    if (near > far) {
      std::swap(near, far);
      sign = 1;
    }
    if (near > enter) {
      enter = near;
      enterAxis = axis;
      enterSign = sign;
    }
    leave = std::min(leave, far);
    if (enter > leave) return false;
  }
  // No face was crossed after fraction 0, which also covers a start exactly on a face.
  if (enterAxis < 0) return false;  // starts inside
  btVector3 local(0, 0, 0);
  local[enterAxis] = enterSign;
  fraction = enter;
  normal = pose.getBasis() * local;
  return true;
}

}  // namespace rr
