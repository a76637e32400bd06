// Whether two oriented boxes overlap, by their separating axes: a yes or no for a zone, which
// needs no contact points, at a small part of the cost of the library's box-box contacts.
#pragma once

#include <LinearMath/btTransform.h>

namespace rr {

// Boxes of half extents `ha` at `a` and `hb` at `b`; touching faces count as overlapping.
bool BoxesOverlap(const btTransform& a, const btVector3& ha, const btTransform& b, const btVector3& hb);

}  // namespace rr
