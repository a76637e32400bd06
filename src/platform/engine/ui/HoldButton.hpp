// A button that is held: `onPress` runs when the pointer goes down on it, `onRelease` when that
// pointer lets go (wherever it is then), when the button stops being interactable, or when it is
// switched off while held, so a held gas pedal never sticks. A tap on it still runs `onClick`.
#pragma once

#include "platform/engine/ui/Button.hpp"

namespace rr {

class HoldButton : public Button {
 public:
  SceneEvent onPress;
  SceneEvent onRelease;

  bool IsHeld() const { return held_; }

  void OnPress(const PointerEvent& e) override;
  void OnRelease(const PointerEvent& e) override;
  void OnDisable() override;
  void Update() override;

  static void Reflect(TypeBuilder<HoldButton>& t);

 private:
  void LetGo();
  bool held_ = false;
};

}  // namespace rr
