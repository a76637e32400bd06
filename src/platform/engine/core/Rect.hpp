// An axis-aligned rectangle: its lower-left corner and its size. Screen rectangles are in
// pixels with the origin at the bottom-left of the screen; UI rectangles are in canvas units.
#pragma once

#include "platform/engine/core/Math.hpp"

#include <string>

namespace rr {

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;

  constexpr Rect() = default;
  constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
  static constexpr Rect FromCorners(Vec2 min, Vec2 max) { return {min.x, min.y, max.x - min.x, max.y - min.y}; }

  constexpr float xMin() const { return x; }
  constexpr float yMin() const { return y; }
  constexpr float xMax() const { return x + width; }
  constexpr float yMax() const { return y + height; }
  constexpr Vec2 Min() const { return {x, y}; }
  constexpr Vec2 Max() const { return {x + width, y + height}; }
  constexpr Vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  constexpr Vec2 Size() const { return {width, height}; }
  constexpr bool IsEmpty() const { return width <= 0 || height <= 0; }
  // Lower and left edges are inside, upper and right edges are not, so two rectangles that
  // share an edge never both contain a point on it.
  constexpr bool Contains(Vec2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
  constexpr bool operator==(const Rect&) const = default;

  // The common part (empty when they do not overlap).
  Rect Intersect(const Rect& o) const;
  std::string ToText() const;
};

}  // namespace rr
