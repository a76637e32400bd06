// Markup inside a label's text: <color=NAME> or <color=#rrggbb[aa]> ... </color>, <b> ... </b>
// and <i> ... </i>. Tags nest: a closing tag returns to the style that was in force before its
// opening tag, and a tag left open lasts to the end. Anything that is not a well-formed tag of
// these (an unknown name, a colour that does not parse, a closing tag with nothing open) is
// shown as it is written.
#pragma once

#include "platform/engine/core/Math.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace rr {

struct TextRun {
  std::string text;
  Color color;
  bool bold = false;
  bool italic = false;
  bool operator==(const TextRun&) const = default;
};

class RichText {
 public:
  // Runs of one style each, in order; `base` is the colour of text outside colour tags.
  static std::vector<TextRun> Parse(std::string_view text, Color base = Color::White());
  // The text as shown, without its tags.
  static std::string Plain(std::string_view text);
  // A colour name (white, black, grey, red, green, blue, yellow, orange...) or #rgb, #rrggbb,
  // #rrggbbaa.
  static bool ParseColor(std::string_view text, Color& out);
  // The length of the markup tag that starts at text[at] ('<'), or 0 when none starts there.
  static size_t TagLengthAt(std::string_view text, size_t at);
};

}  // namespace rr
