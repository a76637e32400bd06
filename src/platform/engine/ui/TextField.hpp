// A UI text input field. `text` is what the player typed; `label` shows it (as dots for a
// password) and `placeholder` is shown only while the text is empty. A tap focuses the field:
// it becomes the selected object and the on-screen keyboard opens with its text. Typing (from
// the desktop front end, or Type in tests) goes to the focused field; Submit ends the edit.
// `maxLength` (0 = no limit) counts characters, not bytes.
#pragma once

#include "platform/engine/core/SceneEvent.hpp"
#include "platform/engine/ui/OnScreenKeyboard.hpp"
#include "platform/engine/ui/Selectable.hpp"
#include "platform/engine/ui/Text.hpp"

#include <string>
#include <string_view>

namespace rr {

enum class TextFieldKind { Standard, Integer, Decimal, Name, Email, Password, Pin };
void ReflectEnum(EnumBuilder<TextFieldKind>& e);

class TextField : public Selectable {
 public:
  std::string text;
  Ref<Text> label;
  Ref<Text> placeholder;
  int maxLength = 0;
  TextFieldKind kind = TextFieldKind::Standard;
  SceneEvent onChange;  // dynamic calls receive the new text
  SceneEvent onSubmit;

  void OnEnable() override { ShowText(); }
  void OnTap(const PointerEvent&) override { Focus(); }
  void OnDisable() override;

  // Cut to maxLength; shows it; raises onChange when the text changed.
  void SetText(std::string s);
  void SetTextQuietly(std::string s);
  void Type(std::string_view chars);
  void Backspace();
  void Focus();
  void Submit();
  bool IsFocused() const { return focused_; }

  static void Reflect(TypeBuilder<TextField>& t);

 private:
  std::string Limit(std::string s) const;
  void ShowText();
  bool focused_ = false;
};

}  // namespace rr
