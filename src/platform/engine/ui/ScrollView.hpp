// A scrolling UI area: `content` moves inside `viewport` (the scroll view's own rectangle when
// not set) when the pointer drags the scroll view, and nothing of the content outside the
// viewport is hit. The scroll position is 0..1 per axis: 0 shows the content's left / bottom
// end, 1 its right / top end.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/SceneEvent.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/ui/PointerReceiver.hpp"
#include "platform/engine/ui/UiRect.hpp"

namespace rr {

class ScrollView : public Component, public PointerReceiver {
 public:
  Ref<UiRect> content;
  Ref<UiRect> viewport;
  bool horizontal = false;
  bool vertical = true;
  SceneEvent onChange;

  void OnDragMove(const PointerEvent& e) override;

  Vec2 ScrollPosition() const;
  void SetScrollPosition(Vec2 position);
  // The viewport's object (its own when no viewport is set).
  SceneObject& ViewportObject() const;

  static void Reflect(TypeBuilder<ScrollView>& t);

 private:
  void MoveContent(Vec2 canvasDelta);
};

}  // namespace rr
