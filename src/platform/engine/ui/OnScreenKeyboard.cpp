/*
 * Holds one shared keyboard state, which Open fills and Close ends.
 */
#include "platform/engine/ui/OnScreenKeyboard.hpp"

#include "platform/engine/core/Statics.hpp"

namespace rr {

OnScreenKeyboard& OnScreenKeyboard::Get() {
  static Resettable<OnScreenKeyboard> keyboard;
  return keyboard.Get();
}

OnScreenKeyboard* OnScreenKeyboard::Open(std::string text, KeyboardLayout layout) {
  OnScreenKeyboard& k = Get();
  k.text = std::move(text);
  k.layout = layout;
  k.status = KeyboardStatus::Visible;
  k.active = true;
  ++k.openCount;
  return &k;
}

void OnScreenKeyboard::Close(bool done) {
  // Only a visible keyboard can close, so a second call cannot turn Done into Canceled. The text
  // is kept.
  if (status != KeyboardStatus::Visible) return;
  status = done ? KeyboardStatus::Done : KeyboardStatus::Canceled;
  active = false;
}

}  // namespace rr
