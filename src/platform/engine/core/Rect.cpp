/*
 * Computes rectangle overlaps and formats rectangles as text.
 */
#include "platform/engine/core/Rect.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace rr {

Rect Rect::Intersect(const Rect& o) const {
  float x0 = std::max(xMin(), o.xMin()), y0 = std::max(yMin(), o.yMin());
  float x1 = std::min(xMax(), o.xMax()), y1 = std::min(yMax(), o.yMax());
  // Rectangles that merely touch count as apart, and the size is zeroed so it never goes negative.
  if (x1 <= x0 || y1 <= y0) return {x0, y0, 0, 0};
  return {x0, y0, x1 - x0, y1 - y0};
}

std::string Rect::ToText() const { return fmt::format("({}, {}, {} x {})", x, y, width, height); }

}  // namespace rr
