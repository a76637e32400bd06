/*
 * Works out where UI elements lie, from anchors and offsets to canvas and screen rectangles. A
 * UiFrame pairs an element's unscaled local rectangle with the offset and scale that take local
 * points to the canvas. FrameOf starts with the canvas's RootFrame and applies ChildFrame once per
 * level down to the element. Nothing is cached here, so a changed field takes effect on the next
 * query, at the cost of a walk up the hierarchy.
 */
#include "platform/engine/ui/UiRect.hpp"

#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/ui/Canvas.hpp"
#include "platform/engine/ui/FitToArea.hpp"

#include <algorithm>
#include <vector>

namespace rr {

Rect UiFrame::ToCanvas(const Rect& r) const {
  Vec2 a = ToCanvas(r.Min()), b = ToCanvas(r.Max());
  // A negative scale mirrors the element; its box stays the same set of points.
  return Rect::FromCorners({std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)});
}

// The anchors mark out a box in the parent; sizeDelta is added to its size, and the pivot is
// placed relative to it. In a 200 by 100 parent at the origin, with anchors and pivot at 0.5,
// sizeDelta (50, 20) and position (10, 0), the pivot lands at (110, 50) and the result is x 85, y
// 40, 50 by 20.
Rect UiRect::LayoutIn(const Rect& p) const {
  float ax0 = p.x + anchorMin.x * p.width, ax1 = p.x + anchorMax.x * p.width;
  float ay0 = p.y + anchorMin.y * p.height, ay1 = p.y + anchorMax.y * p.height;
  float w = (ax1 - ax0) + sizeDelta.x, h = (ay1 - ay0) + sizeDelta.y;
  float px = ax0 + (ax1 - ax0) * pivot.x + anchoredPosition.x;
  float py = ay0 + (ay1 - ay0) * pivot.y + anchoredPosition.y;
  return {px - w * pivot.x, py - h * pivot.y, w, h};
}

Rect UiRect::ParentLocal() const {
  UiFrame f;
  if (const SceneObject* p = Owner().Parent(); p && FrameOf(*p, f)) {
    const FitToArea* a = Owner().GetComponent<FitToArea>();
    return a && a->Enabled() ? a->LayoutParent(f.local) : f.local;
  }
  // With no parent on a canvas the anchors span nothing, so Width and Height come down to
  // sizeDelta.
  return {};
}

float UiRect::Width() const { return LayoutIn(ParentLocal()).width; }
float UiRect::Height() const { return LayoutIn(ParentLocal()).height; }

Vec2 UiRect::OffsetMin() const {
  Rect p = ParentLocal(), r = LayoutIn(p);
  return {r.x - (p.x + anchorMin.x * p.width), r.y - (p.y + anchorMin.y * p.height)};
}

Vec2 UiRect::OffsetMax() const {
  Rect p = ParentLocal(), r = LayoutIn(p);
  return {r.xMax() - (p.x + anchorMax.x * p.width), r.yMax() - (p.y + anchorMax.y * p.height)};
}

// Inverse of OffsetMin and OffsetMax for the current anchors and pivot, so set those first, as
// Stretch does. Offsets (10, 10) and (-20, -10) with a centred pivot give sizeDelta (-30, -20) and
// position (-5, 0).
void UiRect::SetOffsets(Vec2 offsetMin, Vec2 offsetMax) {
  sizeDelta = offsetMax - offsetMin;
  // The pivot lies between the two offsets in the pivot's proportion.
  anchoredPosition = {offsetMin.x + sizeDelta.x * pivot.x, offsetMin.y + sizeDelta.y * pivot.y};
}

void UiRect::Stretch() {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  SetOffsets({0, 0}, {0, 0});
}

UiFrame UiRect::RootFrame(const Canvas& canvas) {
  UiFrame f;
  f.local = canvas.RootRect();
  // A screen-space canvas's own rectangle (a safe area) holds its content.
  if (canvas.IsScreenSpace())
    if (const UiRect* r = canvas.Owner().GetComponent<UiRect>()) f.local = r->LayoutIn(f.local);
  return f;
}

UiFrame UiRect::ChildFrame(const UiFrame& parent, const SceneObject& child) {
  const UiRect* r = child.GetComponent<UiRect>();
  // An object without a UiRect is transparent to layout: its children are laid out in the parent's
  // rectangle, and its own scale is ignored.
  if (!r) return parent;
  const FitToArea* a = child.GetComponent<FitToArea>();
  if (a && !a->Enabled()) a = nullptr;
  UiFrame f;
  f.local = r->LayoutIn(a ? a->LayoutParent(parent.local) : parent.local);
  // Scaling is about the pivot, so this point stays put. With p.x 100, scale 2, and a parent and
  // fit that change nothing, the offset is 100 - 200 = -100: local 75 maps to 50, and 100 stays at
  // 100.
  Vec2 p{f.local.x + f.local.width * r->pivot.x, f.local.y + f.local.height * r->pivot.y};
  Vec3 s3 = child.transform.LocalScale();
  Vec2 s{s3.x, s3.y};
  // In the parent's units, fitted to an area: fit(u) = o + k * u, with u = p + s * (v - p).
  const FitToArea::Fit fit = a ? a->FitIn(parent.local) : FitToArea::Fit{};
  const float k = fit.scale;
  // canvas(v) = parent(fit(p + s * (v - p)))
  f.offset = {parent.offset.x + parent.scale.x * (fit.offset.x + k * (p.x - s.x * p.x)),
              parent.offset.y + parent.scale.y * (fit.offset.y + k * (p.y - s.y * p.y))};
  f.scale = {parent.scale.x * k * s.x, parent.scale.y * k * s.y};
  return f;
}

// Returns false and leaves frame untouched when the object is on no canvas; canvasOut, if given,
// is written either way.
bool UiRect::FrameOf(const SceneObject& o, UiFrame& frame, Canvas** canvasOut) {
  Canvas* canvas = Canvas::RootOf(o);
  if (canvasOut) *canvasOut = canvas;
  if (!canvas) return false;
  std::vector<const SceneObject*> chain;
  for (const SceneObject* p = &o; p != &canvas->Owner(); p = p->Parent()) chain.push_back(p);
  frame = RootFrame(*canvas);
  // The chain was gathered from the object upwards, but a frame needs its parent's first, so it is
  // applied in reverse. For the canvas's own object it is empty and RootFrame is the answer.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) frame = ChildFrame(frame, **it);
  return true;
}

Rect UiRect::CanvasRectOf(const SceneObject& o) {
  UiFrame f;
  return FrameOf(o, f) ? f.CanvasRect() : Rect{};
}

Rect UiRect::ScreenRectOf(const SceneObject& o) {
  UiFrame f;
  Canvas* c = nullptr;
  // A world-space canvas has no fixed place on screen, so its elements give an empty rectangle,
  // which callers treat as not visible.
  if (!FrameOf(o, f, &c) || !c->IsScreenSpace()) return {};
  Rect r = f.CanvasRect();
  float s = c->ScaleFactor();
  return {r.x * s, r.y * s, r.width * s, r.height * s};
}

Rect UiRect::CanvasRect() const { return CanvasRectOf(Owner()); }
Rect UiRect::ScreenRect() const { return ScreenRectOf(Owner()); }

void UiRect::Reflect(TypeBuilder<UiRect>& t) {
  t.Field("anchorMin", &UiRect::anchorMin)
      .Field("anchorMax", &UiRect::anchorMax)
      .Field("pivot", &UiRect::pivot)
      .Field("anchoredPosition", &UiRect::anchoredPosition)
      .Field("sizeDelta", &UiRect::sizeDelta);
}

}  // namespace rr
