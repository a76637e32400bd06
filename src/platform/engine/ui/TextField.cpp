/*
 * Holds the edited text of an input field and keeps its label, placeholder and events in step with
 * it. Typing and Backspace build a whole new string and hand it to SetText, so the length limit,
 * the display and onChange are handled in one place. Focus and Submit bracket an edit through
 * focused_.
 */
#include "platform/engine/ui/TextField.hpp"

#include "platform/engine/core/World.hpp"
#include "platform/engine/ui/UiEventSystem.hpp"

namespace rr {

namespace {
// UTF-8 bytes after the first of a character have the form 10xxxxxx; counting the other bytes
// counts characters.
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
size_t CharCount(std::string_view s) {
  size_t n = 0;
  for (char c : s)
    if (!IsContinuation(c)) ++n;
  return n;
}
KeyboardLayout LayoutFor(TextFieldKind k) {
  switch (k) {
    case TextFieldKind::Integer:
    case TextFieldKind::Decimal:
    case TextFieldKind::Pin: return KeyboardLayout::NumberPad;
    case TextFieldKind::Email: return KeyboardLayout::Email;
    default: return KeyboardLayout::Default;
  }
}
}  // namespace

void ReflectEnum(EnumBuilder<TextFieldKind>& e) {
  e.Value("Standard", TextFieldKind::Standard)
      .Value("Integer", TextFieldKind::Integer)
      .Value("Decimal", TextFieldKind::Decimal)
      .Value("Name", TextFieldKind::Name)
      .Value("Email", TextFieldKind::Email)
      .Value("Password", TextFieldKind::Password)
      .Value("Pin", TextFieldKind::Pin);
}

std::string TextField::Limit(std::string s) const {
  if (maxLength <= 0 || CharCount(s) <= size_t(maxLength)) return s;
  // Cut at a character boundary so a multi-byte character is never split.
  size_t chars = 0, i = 0;
  for (; i < s.size(); ++i) {
    if (!IsContinuation(s[i])) {
      if (chars == size_t(maxLength)) break;
      ++chars;
    }
  }
  // With maxLength 2, "aéb" (four bytes) stops at index 3, the start of "b", and keeps the three
  // bytes of "aé".
  s.resize(i);
  return s;
}

void TextField::ShowText() {
  if (Text* l = label.Get()) {
    // One star for each character, not each byte, so "é" shows as a single star.
    if (kind == TextFieldKind::Password || kind == TextFieldKind::Pin) l->text = std::string(CharCount(text), '*');
    else l->text = text;
  }
  if (Text* p = placeholder.Get()) p->SetEnabled(text.empty());
}

void TextField::SetText(std::string s) {
  s = Limit(std::move(s));
  bool changed = s != text;
  text = std::move(s);
  // The label is brought up to date before onChange, so handlers see it matching the text. It is
  // refreshed even when the text is unchanged.
  ShowText();
  if (changed) onChange.Invoke(OpArg::String(text));
}

void TextField::SetTextQuietly(std::string s) {
  text = Limit(std::move(s));
  ShowText();
}

void TextField::Type(std::string_view chars) {
  if (!IsInteractable()) return;
  SetText(text + std::string(chars));
}

void TextField::Backspace() {
  if (!IsInteractable() || text.empty()) return;
  std::string s = text;
  // Steps back over continuation bytes to the character's first byte, so one call removes a whole
  // multi-byte character.
  size_t i = s.size() - 1;
  while (i > 0 && IsContinuation(s[i])) --i;
  s.resize(i);
  SetText(std::move(s));
}

void TextField::Focus() {
  if (!IsInteractable()) return;
  focused_ = true;
  // A press on the field has already selected it; this covers Focus being called from code.
  if (UiEventSystem* ui = UiEventSystem::Current()) ui->SetSelected(&Owner());
  OnScreenKeyboard::Open(text, LayoutFor(kind));
}

void TextField::Submit() {
  if (!focused_) return;
  // Cleared before onSubmit runs, so a handler that calls Submit again returns at once, and one
  // that calls Focus keeps the new focus.
  focused_ = false;
  OnScreenKeyboard::Get().Close(true);
  onSubmit.Invoke(OpArg::String(text));
}

void TextField::OnDisable() {
  Selectable::OnDisable();
  focused_ = false;
}

void TextField::Reflect(TypeBuilder<TextField>& t) {
  t.Base<Selectable>()
      .Field("text", &TextField::text)
      .Field("label", &TextField::label)
      .Field("placeholder", &TextField::placeholder)
      .Field("maxLength", &TextField::maxLength)
      .Field("kind", &TextField::kind)
      .Field("onChange", &TextField::onChange)
      .Field("onSubmit", &TextField::onSubmit)
      .Op("SetText", &TextField::SetText)
      .Op("Focus", &TextField::Focus)
      .Op("Submit", &TextField::Submit);
}

}  // namespace rr
