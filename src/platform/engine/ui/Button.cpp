/*
 * Runs onClick when the button is interactable, and works out which tint and graphic its present
 * state calls for.
 */
#include "platform/engine/ui/Button.hpp"

#include "platform/engine/core/SceneObject.hpp"

namespace rr {

void ButtonTints::Reflect(RecordBuilder<ButtonTints>& r) {
  r.Field("normal", &ButtonTints::normal)
      .Field("hover", &ButtonTints::hover)
      .Field("pressed", &ButtonTints::pressed)
      .Field("disabled", &ButtonTints::disabled);
}

void Button::Click() {
  if (!IsInteractable()) return;
  onClick.Invoke();
}

// The order of tests is the precedence: disabled beats pressed, and pressed beats hover.
Color Button::CurrentTint() const {
  if (!IsInteractable()) return tints.disabled;
  if (IsPressed()) return tints.pressed;
  if (IsHovered()) return tints.hover;
  return tints.normal;
}

// Can still be null when the object has no Graphic of its own, so test the result.
Graphic* Button::TargetGraphic() const {
  if (Graphic* g = graphic.Get()) return g;
  return Owner().GetComponent<Graphic>();
}

void Button::Reflect(TypeBuilder<Button>& t) {
  t.Base<Selectable>()
      .Field("onClick", &Button::onClick)
      .Field("graphic", &Button::graphic)
      .Field("tints", &Button::tints)
      .Op("Click", &Button::Click);
}

}  // namespace rr
