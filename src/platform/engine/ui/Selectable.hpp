// The base of UI controls the player operates (buttons, sliders, drop-downs, text fields):
// whether it takes input at all, and whether the pointer hovers over it or holds it down. A
// control that is not interactable still catches the pointer (nothing behind it is reached)
// but does nothing with it. Pressing a control makes it the UI's selected object.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/ui/PointerReceiver.hpp"

namespace rr {

class Selectable : public Component, public PointerReceiver {
 public:
  bool interactable = true;

  // Interactable, enabled and active.
  bool IsInteractable() const { return interactable && IsActiveAndEnabled(); }
  bool IsHovered() const { return hovered_; }
  bool IsPressed() const { return pressed_; }
  void SetInteractable(bool on);

  void OnPress(const PointerEvent&) override;
  void OnRelease(const PointerEvent&) override { pressed_ = false; }
  void OnHoverStart(const PointerEvent&) override { hovered_ = true; }
  void OnHoverEnd(const PointerEvent&) override { hovered_ = false; }
  void OnDisable() override { hovered_ = pressed_ = false; }

  static void Reflect(TypeBuilder<Selectable>& t);

 protected:
  Selectable() = default;

 private:
  bool hovered_ = false, pressed_ = false;
};

}  // namespace rr
