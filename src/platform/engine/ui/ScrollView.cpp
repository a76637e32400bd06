/*
 * Slides a content rectangle under a viewport. Drags and SetScrollPosition each work out a move in
 * canvas units, already limited to the scroll range, and hand it to MoveContent, which does not
 * clamp. On each axis 0 means the minimum edges of content and view meet, and 1 the maximum edges.
 */
#include "platform/engine/ui/ScrollView.hpp"

#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/ui/Canvas.hpp"

#include <algorithm>

namespace rr {

SceneObject& ScrollView::ViewportObject() const {
  if (UiRect* v = viewport.Get()) return v->Owner();
  return Owner();
}

Vec2 ScrollView::ScrollPosition() const {
  UiRect* c = content.Get();
  if (!c) return {};
  Rect view = UiRect::CanvasRectOf(ViewportObject()), cont = c->CanvasRect();
  auto axis = [](float viewMin, float viewSize, float contMin, float contSize) {
    // With a view of 100 at 0 and content of 300 at -50, the range is 200 and the position 50 /
    // 200 = 0.25.
    float range = contSize - viewSize;
    return range <= 0 ? 0.0f : Clamp01((viewMin - contMin) / range);
  };
  return {axis(view.x, view.width, cont.x, cont.width), axis(view.y, view.height, cont.y, cont.height)};
}

void ScrollView::MoveContent(Vec2 d) {
  UiRect* c = content.Get();
  if (!c) return;
  // Canvas units to the content's layout units.
  UiFrame parent;
  Vec2 scale{1, 1};
  if (SceneObject* p = c->Owner().Parent(); p && UiRect::FrameOf(*p, parent)) scale = parent.scale;
  // The divisions below need both scales to be non-zero, so the move is dropped otherwise.
  if (scale.x == 0 || scale.y == 0) return;
  Vec2 before = ScrollPosition();
  c->anchoredPosition = c->anchoredPosition + Vec2{horizontal ? d.x / scale.x : 0, vertical ? d.y / scale.y : 0};
  if (!(ScrollPosition() == before)) onChange.Invoke();
}

void ScrollView::SetScrollPosition(Vec2 pos) {
  UiRect* c = content.Get();
  if (!c) return;
  Rect view = UiRect::CanvasRectOf(ViewportObject()), cont = c->CanvasRect();
  pos = {Clamp01(pos.x), Clamp01(pos.y)};
  Vec2 d;
  // The inverse of ScrollPosition: 0.25 in a range of 200 puts the content's minimum 50 below the
  // view's.
  if (cont.width > view.width) d.x = (view.x - pos.x * (cont.width - view.width)) - cont.x;
  if (cont.height > view.height) d.y = (view.y - pos.y * (cont.height - view.height)) - cont.y;
  MoveContent(d);
}

void ScrollView::OnDragMove(const PointerEvent& e) {
  UiRect* c = content.Get();
  if (!c) return;
  Canvas* canvas = Canvas::RootOf(Owner());
  Vec2 d = e.delta / (canvas ? canvas->ScaleFactor() : 1.0f);
  Rect view = UiRect::CanvasRectOf(ViewportObject()), cont = c->CanvasRect();
  // A drag past an end stops at the end: the content never leaves its range.
  auto clampMove = [](float contMin, float contSize, float viewMin, float viewSize, float move) {
    if (contSize <= viewSize) return 0.0f;
    // For a view of 100 at 0 and content of 300, the minimum may lie from -200 to 0, so at -180 a
    // move of -50 becomes -20. The size check above keeps these bounds in order, as std::clamp
    // requires.
    return std::clamp(contMin + move, viewMin + viewSize - contSize, viewMin) - contMin;
  };
  d.x = horizontal ? clampMove(cont.x, cont.width, view.x, view.width, d.x) : 0;
  d.y = vertical ? clampMove(cont.y, cont.height, view.y, view.height, d.y) : 0;
  MoveContent(d);
}

void ScrollView::Reflect(TypeBuilder<ScrollView>& t) {
  t.Field("content", &ScrollView::content)
      .Field("viewport", &ScrollView::viewport)
      .Field("horizontal", &ScrollView::horizontal)
      .Field("vertical", &ScrollView::vertical)
      .Field("onChange", &ScrollView::onChange)
      .OpFn(
          "ScrollTo", +[](ScrollView& s, float y) {
            s.SetScrollPosition({s.ScrollPosition().x, y});
          });
}

}  // namespace rr
