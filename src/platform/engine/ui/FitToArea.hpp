// Keeps a UI element, or a group of sibling elements, inside an area of its parent at any UI
// scale. The area is a part of the parent's rectangle (anchors `areaMin`..`areaMax`, then moved
// inward by `insetMin` at its lower-left and `insetMax` at its upper-right corner, in the parent's
// units). When the element's box, or the box round every active sibling of the same `group`,
// is larger than the area, it is drawn smaller about the area's `pivot` point (a fraction of the
// area) until it just fits; a box that still sticks out of the area is moved in. A group takes
// the area and pivot of its first active member (give every member the same). The element
// never grows, keeps its own layout inside (children, texts and hit tests follow the drawing),
// and its anchors, position and local scale stay as authored, so tweens on them still work: the
// move into the area is worked out where the element rests (its position when created, then
// wherever it has stood still for a few frames), so a panel that slides in from off screen still
// slides, to its fitted place, and an element the game moves for good is fitted where it now is.
// (Put it before any component that moves the element as it starts, so it sees the resting
// position first.)
//
// A `designSize` is the smallest parent the element is laid out in: on a smaller parent it is
// placed as in one of that size (about the area's pivot) and that whole size is fitted, so a
// whole screen of elements anchored to its edges (a group of all of them) shrinks as one
// picture, margins and all, instead of its edges closing in on one another.
//
// So a dialog larger than a small canvas shrinks to the screen instead of leaving it, and the
// corner groups of a screen (a column of buttons, a bottom row, a top bar) each keep to their
// own part of it and never grow into one another.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/Math.hpp"
#include "platform/engine/core/Rect.hpp"
#include "platform/engine/core/TypeRegistry.hpp"

#include <string>

namespace rr {

class FitToArea : public Component {
 public:
  Vec2 areaMin{0, 0};
  Vec2 areaMax{1, 1};
  Vec2 insetMin{0, 0};
  Vec2 insetMax{0, 0};
  Vec2 pivot{0.5f, 0.5f};
  std::string group;      // empty: the element alone
  Vec2 designSize{0, 0};  // 0: lay out in the parent as it is

  // The area in the parent's layout units, given the parent's rectangle.
  Rect AreaIn(const Rect& parent) const;
  // The rectangle the element is laid out in: the parent, widened to the design size.
  Rect LayoutParent(const Rect& parent) const;

  // How an element placed at `box` (in its parent's units) is drawn: parent point v goes to
  // offset + scale * v.
  struct Fit {
    float scale = 1;
    Vec2 offset{0, 0};
  };
  // The fit of this element (and its group) in a parent rectangle.
  Fit FitIn(const Rect& parent) const;
  // The fit of a box in an area about the area's pivot point.
  static Fit FitBox(const Rect& box, const Rect& area, Vec2 pivot);

  void OnCreate() override;
  void LateUpdate() override;
  // How far the element's resting position is from where it is now (a slide in progress).
  Vec2 ToRest() const;

  static void Reflect(TypeBuilder<FitToArea>& t);

 private:
  Vec2 rest_{0, 0}, last_{0, 0};
  bool hasRest_ = false;
  int stillFrames_ = 0;
};

}  // namespace rr
