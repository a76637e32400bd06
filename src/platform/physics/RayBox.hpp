// Segments against axis-aligned and oriented boxes, computed exactly: the general ray test of
// the physics library casts a point at a box by iteration, many times the work of a slab test.
#pragma once

#include <LinearMath/btTransform.h>

class btBoxShape;

namespace rr {

// The segment from `from` to `to` meets the axis-aligned box [lo, hi].
bool SegmentMeetsBox(const btVector3& from, const btVector3& to, const btVector3& lo, const btVector3& hi);

// The segment against a box shape at `pose`: the entry fraction into the box and the face's
// outward normal, or false when the segment misses it or starts inside it.
bool RayIntoBox(const btVector3& from, const btVector3& to, const btBoxShape& box, const btTransform& pose,
                btScalar& fraction, btVector3& normal);

}  // namespace rr
