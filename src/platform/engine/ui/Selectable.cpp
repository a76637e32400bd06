/*
 * Keeps a held press from outliving the control's ability to take input, and lets a new press
 * register only while it is interactable.
 */
#include "platform/engine/ui/Selectable.hpp"

namespace rr {

void Selectable::SetInteractable(bool on) {
  interactable = on;
  if (!on) pressed_ = false;
}

void Selectable::OnPress(const PointerEvent&) {
  if (IsInteractable()) pressed_ = true;
}

void Selectable::Reflect(TypeBuilder<Selectable>& t) {
  t.Field("interactable", &Selectable::interactable).Op("SetInteractable", &Selectable::SetInteractable);
}

}  // namespace rr
