/*
 * Turns a label's string into what is drawn: coloured runs, or plain text without markup. Both go
 * through RichText when richText is on and otherwise take the string literally, so tags then show
 * as typed.
 */
#include "platform/engine/ui/Text.hpp"

namespace rr {

void ReflectEnum(EnumBuilder<TextAlign>& e) {
  e.Value("TopLeft", TextAlign::TopLeft)
      .Value("Top", TextAlign::Top)
      .Value("TopRight", TextAlign::TopRight)
      .Value("Left", TextAlign::Left)
      .Value("Center", TextAlign::Center)
      .Value("Right", TextAlign::Right)
      .Value("BottomLeft", TextAlign::BottomLeft)
      .Value("Bottom", TextAlign::Bottom)
      .Value("BottomRight", TextAlign::BottomRight);
}

std::vector<TextRun> Text::Runs() const {
  if (richText) return RichText::Parse(text, color);
  // Without markup the whole string is one run in the label's colour; empty text gives no run at
  // all.
  if (text.empty()) return {};
  TextRun r;
  r.text = text;
  r.color = color;
  return {r};
}

std::string Text::ShownText() const { return richText ? RichText::Plain(text) : text; }

std::string Text::WithThousands(long long value) {
  // Work on the magnitude as unsigned so the most negative value has a magnitude too.
  unsigned long long m =
      value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  std::string digits = std::to_string(m);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in wherever the number of digits left is a multiple of three: for 1234567 that
    // is before index 1 (6 left) and index 4 (3 left). The i > 0 test keeps 123 from becoming
    // ",123".
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return value < 0 ? "-" + out : out;
}

void Text::Reflect(TypeBuilder<Text>& t) {
  t.Base<Graphic>()
      .Field("text", &Text::text)
      .Field("fontSize", &Text::fontSize)
      .Field("alignment", &Text::alignment)
      .Field("richText", &Text::richText)
      .Field("bold", &Text::bold)
      .Op("SetText", &Text::SetText);
}

}  // namespace rr
