// A UI button: a tap on it (press and release on the same button) runs `onClick` while it is
// interactable. Its graphic (its own when `graphic` is not set) is tinted by its state.
#pragma once

#include "platform/engine/core/SceneEvent.hpp"
#include "platform/engine/ui/Graphic.hpp"
#include "platform/engine/ui/Selectable.hpp"

namespace rr {

struct ButtonTints {
  Color normal{1, 1, 1, 1};
  Color hover{0.96f, 0.96f, 0.96f, 1};
  Color pressed{0.78f, 0.78f, 0.78f, 1};
  Color disabled{0.78f, 0.78f, 0.78f, 0.5f};
  static void Reflect(RecordBuilder<ButtonTints>& r);
};

class Button : public Selectable {
 public:
  SceneEvent onClick;
  Ref<Graphic> graphic;
  ButtonTints tints;

  void OnTap(const PointerEvent&) override { Click(); }
  // What a tap does: runs onClick when interactable.
  void Click();
  // The tint of the present state.
  Color CurrentTint() const;
  Graphic* TargetGraphic() const;

  static void Reflect(TypeBuilder<Button>& t);
};

}  // namespace rr
