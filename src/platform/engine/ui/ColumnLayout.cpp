#include "platform/engine/ui/ColumnLayout.hpp"

#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/ui/UiRect.hpp"

namespace rr {

void ColumnLayout::LateUpdate() { Arrange(); }

void ColumnLayout::Arrange() {
  float y = paddingTop;
  for (SceneObject* child : Owner().transform.Children()) {
    if (!child->ActiveSelf()) continue;
    UiRect* r = child->GetComponent<UiRect>();
    if (!r) continue;
    // A row the column already hangs from the top edge has its height in sizeDelta.y; only a
    // row still stretched by its own anchors needs its parent's rectangle worked out.
    const float height = r->anchorMin.y == r->anchorMax.y ? r->sizeDelta.y : r->Height();
    // Full width between the paddings, hanging from the top edge.
    r->anchorMin = {0, 1};
    r->anchorMax = {1, 1};
    r->pivot = {0.5f, 1};
    r->sizeDelta = {-(paddingLeft + paddingRight), height};
    r->anchoredPosition = {(paddingLeft - paddingRight) * 0.5f, -y};
    y += height + spacing;
  }
  if (SceneObject* target = fitTarget.Get())
    if (UiRect* r = target->GetComponent<UiRect>()) {
      const float content = y > paddingTop ? y - spacing : y;  // no spacing after the last row
      // Grows along the target's own vertical stretch: its anchors' span plus the offset.
      r->sizeDelta.y = content + paddingBottom - (r->Height() - r->sizeDelta.y);
    }
}

void ColumnLayout::Reflect(TypeBuilder<ColumnLayout>& t) {
  t.Field("spacing", &ColumnLayout::spacing)
      .Field("paddingTop", &ColumnLayout::paddingTop)
      .Field("paddingLeft", &ColumnLayout::paddingLeft)
      .Field("paddingRight", &ColumnLayout::paddingRight)
      .Field("paddingBottom", &ColumnLayout::paddingBottom)
      .Field("fitTarget", &ColumnLayout::fitTarget)
      .Op("Arrange", &ColumnLayout::Arrange);
}

}  // namespace rr
