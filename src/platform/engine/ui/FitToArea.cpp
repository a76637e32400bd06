#include "platform/engine/ui/FitToArea.hpp"

#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/ui/UiRect.hpp"

#include <algorithm>

namespace rr {

namespace {

// The box an element takes in its parent before any fit, where it rests: its rectangle scaled
// about its pivot. (The position moves the whole box, pivot and all.)
bool PlacedBox(const SceneObject& o, const FitToArea& fit, const Rect& parent, Rect& box) {
  const UiRect* r = o.GetComponent<UiRect>();
  if (!r) return false;
  const Rect local = r->LayoutIn(fit.LayoutParent(parent));
  const Vec2 p{local.x + local.width * r->pivot.x, local.y + local.height * r->pivot.y};
  const Vec3 s = o.transform.LocalScale();
  const Vec2 a{p.x + s.x * (local.x - p.x), p.y + s.y * (local.y - p.y)};
  const Vec2 b{p.x + s.x * (local.xMax() - p.x), p.y + s.y * (local.yMax() - p.y)};
  const Vec2 rest = fit.ToRest();
  box = Rect::FromCorners({std::min(a.x, b.x) + rest.x, std::min(a.y, b.y) + rest.y},
                          {std::max(a.x, b.x) + rest.x, std::max(a.y, b.y) + rest.y});
  return true;
}

Rect Union(const Rect& a, const Rect& b) {
  return Rect::FromCorners({std::min(a.x, b.x), std::min(a.y, b.y)},
                           {std::max(a.xMax(), b.xMax()), std::max(a.yMax(), b.yMax())});
}

// Moves an extent [lo, hi] into [areaLo, areaHi] when it sticks out (centred when it is wider).
float ShiftInto(float lo, float hi, float areaLo, float areaHi) {
  if (hi - lo > areaHi - areaLo) return (areaLo + areaHi) / 2 - (lo + hi) / 2;
  if (lo < areaLo) return areaLo - lo;
  if (hi > areaHi) return areaHi - hi;
  return 0;
}

}  // namespace

void FitToArea::OnCreate() {
  if (const UiRect* r = Owner().GetComponent<UiRect>()) rest_ = last_ = r->anchoredPosition, hasRest_ = true;
}

void FitToArea::LateUpdate() {
  const UiRect* r = Owner().GetComponent<UiRect>();
  if (!r) return;
  // A slide moves the element every frame; a position kept for a few frames is where it rests.
  constexpr int kStillFrames = 3;
  if (r->anchoredPosition.x != last_.x || r->anchoredPosition.y != last_.y) stillFrames_ = 0;
  else if (++stillFrames_ >= kStillFrames) rest_ = last_, hasRest_ = true;
  last_ = r->anchoredPosition;
}

Vec2 FitToArea::ToRest() const {
  const UiRect* r = hasRest_ ? Owner().GetComponent<UiRect>() : nullptr;
  return r ? rest_ - r->anchoredPosition : Vec2{0, 0};
}

Rect FitToArea::AreaIn(const Rect& p) const {
  const Vec2 a{p.x + areaMin.x * p.width + insetMin.x, p.y + areaMin.y * p.height + insetMin.y};
  const Vec2 b{p.x + areaMax.x * p.width - insetMax.x, p.y + areaMax.y * p.height - insetMax.y};
  return Rect::FromCorners(a, {std::max(a.x, b.x), std::max(a.y, b.y)});
}

Rect FitToArea::LayoutParent(const Rect& p) const {
  Rect r = p;
  if (designSize.x > r.width) r.x -= (designSize.x - r.width) * pivot.x, r.width = designSize.x;
  if (designSize.y > r.height) r.y -= (designSize.y - r.height) * pivot.y, r.height = designSize.y;
  return r;
}

FitToArea::Fit FitToArea::FitBox(const Rect& box, const Rect& area, Vec2 pivot) {
  Fit f;
  if (box.width > area.width && box.width > 0) f.scale = std::min(f.scale, area.width / box.width);
  if (box.height > area.height && box.height > 0) f.scale = std::min(f.scale, area.height / box.height);
  const Vec2 o{area.x + area.width * pivot.x, area.y + area.height * pivot.y};
  f.offset = {o.x * (1 - f.scale), o.y * (1 - f.scale)};
  const float x0 = f.offset.x + f.scale * box.x, x1 = f.offset.x + f.scale * box.xMax();
  const float y0 = f.offset.y + f.scale * box.y, y1 = f.offset.y + f.scale * box.yMax();
  f.offset.x += ShiftInto(x0, x1, area.x, area.xMax());
  f.offset.y += ShiftInto(y0, y1, area.y, area.yMax());
  return f;
}

FitToArea::Fit FitToArea::FitIn(const Rect& parent) const {
  Rect box;
  if (!PlacedBox(Owner(), *this, parent, box)) return {};
  // A group is fitted as one, whichever member asks: the box round its active members, in the
  // area of the first of them.
  const FitToArea* leader = this;
  if (!group.empty())
    if (const SceneObject* p = Owner().Parent())
      for (const SceneObject* sibling : p->transform.Children()) {
        if (sibling == &Owner()) {
          if (leader == this) leader = nullptr;  // none before this one: it leads
          continue;
        }
        if (!sibling->ActiveSelf()) continue;
        const FitToArea* other = sibling->GetComponent<FitToArea>();
        Rect b;
        if (!other || other->group != group || !PlacedBox(*sibling, *other, parent, b)) continue;
        box = Union(box, b);
        if (leader == this) leader = other;
      }
  if (!leader) leader = this;
  // A screen laid out at its design size keeps its margins: the whole design is fitted.
  if (leader->designSize.x > 0 || leader->designSize.y > 0) box = Union(box, leader->LayoutParent(parent));
  return FitBox(box, leader->AreaIn(parent), leader->pivot);
}

void FitToArea::Reflect(TypeBuilder<FitToArea>& t) {
  t.Field("areaMin", &FitToArea::areaMin)
      .Field("areaMax", &FitToArea::areaMax)
      .Field("insetMin", &FitToArea::insetMin)
      .Field("insetMax", &FitToArea::insetMax)
      .Field("pivot", &FitToArea::pivot)
      .Field("group", &FitToArea::group)
      .Field("designSize", &FitToArea::designSize);
}

}  // namespace rr
