/*
 * Turns pointer and life-cycle calls into paired press and release events, with held_ letting each
 * hold end once.
 */
#include "platform/engine/ui/HoldButton.hpp"

namespace rr {

void HoldButton::OnPress(const PointerEvent& e) {
  Button::OnPress(e);
  if (held_ || !IsInteractable()) return;
  held_ = true;
  onPress.Invoke();
}

void HoldButton::OnRelease(const PointerEvent& e) {
  Button::OnRelease(e);
  LetGo();
}

void HoldButton::OnDisable() {
  Button::OnDisable();
  LetGo();
}

void HoldButton::Update() {
  if (held_ && !interactable) LetGo();
}

void HoldButton::LetGo() {
  if (!held_) return;
  // Cleared before the event, so a handler that disables the button cannot raise onRelease again.
  held_ = false;
  onRelease.Invoke();
}

void HoldButton::Reflect(TypeBuilder<HoldButton>& t) {
  t.Base<Button>().Field("onPress", &HoldButton::onPress).Field("onRelease", &HoldButton::onRelease);
}

}  // namespace rr
