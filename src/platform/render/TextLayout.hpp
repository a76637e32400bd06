// Lays out a label's rich-text runs inside its rectangle: words wrap at the rectangle's width
// (a word wider than the whole line stays on a line of its own), "\n" breaks a line, and the
// block is aligned as the label says (its nine alignments). Each piece of the result is one
// stretch of one style on one line, placed relative to the rectangle's top-left corner, y down.
// Measuring is passed in, so the layout is the same for the renderer's fonts and for tests.
#pragma once

#include "platform/engine/ui/RichText.hpp"
#include "platform/engine/ui/Text.hpp"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rr {

struct LaidPiece {
  std::string text;
  Color color;
  bool bold = false;
  bool italic = false;
  float x = 0, y = 0;  // top-left of the piece's line box
  float width = 0;
};

struct TextBlock {
  std::vector<LaidPiece> pieces;
  int lines = 0;
  float width = 0, height = 0;  // of the text itself
};

class TextLayout {
 public:
  // Width in pixels of a stretch of text at the layout's size.
  using Measure = std::function<float(std::string_view text, bool bold)>;

  static TextBlock Lay(const std::vector<TextRun>& runs, float lineHeight, float boxWidth, float boxHeight,
                       TextAlign align, bool wrap, const Measure& measure);
};

}  // namespace rr
