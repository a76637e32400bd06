// Where a UI element sits inside its parent's rectangle.
//
// The anchors are two points given as fractions of the parent's rectangle (0,0 lower left,
// 1,1 upper right). The element's size is the distance between the anchors plus `sizeDelta`;
// its pivot (a fraction of its own rectangle) sits at `anchoredPosition` from the point
// between the anchors chosen by the pivot. So anchors together with zero offsets pin an
// element to a part of its parent (anchors 0..1 fill it), and equal anchors give a fixed-size
// element placed relative to one point. The object's local scale scales the element and its
// children about the pivot; rotation is left to drawing (hit tests use the unrotated box).
// An object under a canvas without a UiRect shares its parent's rectangle.
//
// Rectangles are computed on demand from the hierarchy, so they follow any change of screen
// size, safe area, parent or anchors at once.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/Math.hpp"
#include "platform/engine/core/Rect.hpp"
#include "platform/engine/core/TypeRegistry.hpp"

namespace rr {

class Canvas;

// An element's rectangle in layout units and the mapping of those units to canvas units.
struct UiFrame {
  Rect local;
  Vec2 offset{0, 0};
  Vec2 scale{1, 1};
  Vec2 ToCanvas(Vec2 p) const { return {offset.x + scale.x * p.x, offset.y + scale.y * p.y}; }
  Rect ToCanvas(const Rect& r) const;
  Rect CanvasRect() const { return ToCanvas(local); }
};

class UiRect : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0, 0};
  Vec2 sizeDelta{100, 100};

  // The element's rectangle inside a parent rectangle, in the parent's layout units.
  Rect LayoutIn(const Rect& parent) const;
  // Width and height in layout units (before scale).
  float Width() const;
  float Height() const;
  // Distances of the lower-left and upper-right corners from their anchors.
  Vec2 OffsetMin() const;
  Vec2 OffsetMax() const;
  void SetOffsets(Vec2 offsetMin, Vec2 offsetMax);
  void SetAnchors(Vec2 min, Vec2 max) { anchorMin = min, anchorMax = max; }
  void SetAnchoredPosition(Vec2 p) { anchoredPosition = p; }
  // Anchors 0..1 and zero offsets: the element fills its parent.
  void Stretch();

  // In canvas units / in screen pixels; empty when the object is on no canvas (and, for the
  // screen rectangle, on a world-space canvas).
  Rect CanvasRect() const;
  Rect ScreenRect() const;

  // The same for any object (an object without a UiRect has its parent's rectangle).
  static bool FrameOf(const SceneObject& o, UiFrame& frame, Canvas** canvas = nullptr);
  static Rect CanvasRectOf(const SceneObject& o);
  static Rect ScreenRectOf(const SceneObject& o);
  // The frame of a child, given its parent's.
  static UiFrame ChildFrame(const UiFrame& parent, const SceneObject& child);
  // The root frame of a canvas.
  static UiFrame RootFrame(const Canvas& canvas);

  static void Reflect(TypeBuilder<UiRect>& t);

 private:
  Rect ParentLocal() const;
};

}  // namespace rr
