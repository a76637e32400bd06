/*
 * Breaks styled runs into words, spaces and newlines, fills lines with them from left to right,
 * then shifts the finished lines to their alignment. Alignment has to wait until the end because
 * it needs each line's final width and the number of lines. Pieces hold an x relative to their
 * line until that last step.
 */
#include "platform/render/TextLayout.hpp"

#include <algorithm>

namespace rr {

namespace {

struct Token {
  std::string text;
  size_t run = 0;
  bool space = false;
  bool newline = false;
};

// Splits each run into stretches of words or blanks, so "a  b\n" gives "a", "  ", "b" and a
// newline token. A token stays within one run, which gives it a single style to be measured and
// drawn in.
std::vector<Token> Tokenise(const std::vector<TextRun>& runs) {
  std::vector<Token> out;
  for (size_t r = 0; r < runs.size(); ++r) {
    const std::string& s = runs[r].text;
    size_t i = 0;
    while (i < s.size()) {
      if (s[i] == '\n') {
        out.push_back({"", r, false, true});
        ++i;
        continue;
      }
      bool sp = s[i] == ' ' || s[i] == '\t';
      size_t j = i;
      while (j < s.size() && s[j] != '\n' && ((s[j] == ' ' || s[j] == '\t') == sp)) ++j;
      out.push_back({s.substr(i, j - i), r, sp, false});
      i = j;
    }
  }
  return out;
}

}  // namespace

TextBlock TextLayout::Lay(const std::vector<TextRun>& runs, float lineHeight, float boxW, float boxH, TextAlign align,
                          bool wrap, const Measure& measure) {
  struct Line {
    std::vector<LaidPiece> pieces;
    float width = 0;
    bool wrapped = false;  // begun by wrapping, not by "\n"
  };
  // There is one line from the start, so even empty input has a height of one lineHeight.
  std::vector<Line> lines(1);
  auto place = [&](const Token& t, float w) {
    Line& line = lines.back();
    const TextRun& run = runs[t.run];
    // Pieces of one style on one line merge.
    if (!line.pieces.empty()) {
      LaidPiece& last = line.pieces.back();
      if (last.color == run.color && last.bold == run.bold && last.italic == run.italic) {
        last.text += t.text;
        last.width += w;
        line.width += w;
        return;
      }
    }
    // The line's width so far is where this piece begins; y is filled in after all lines are
    // known.
    line.pieces.push_back({t.text, run.color, run.bold, run.italic, line.width, 0, w});
    line.width += w;
  };
  for (const Token& t : Tokenise(runs)) {
    if (t.newline) {
      lines.emplace_back();
      continue;
    }
    const TextRun& run = runs[t.run];
    float w = measure(t.text, run.bold);
    Line& line = lines.back();
    if (t.space) {
      // A wrapped line does not begin with the space it broke at.
      if (!(line.wrapped && line.pieces.empty())) place(t, w);
      continue;
    }
    // The small tolerance keeps rounding from wrapping a word that just fits. In a box of 100, a
    // line of 60 plus a space of 5 and a word of 40 makes 105, so the word moves down and the line
    // shrinks back to 60.
    if (wrap && boxW > 0 && line.width + w > boxW + 0.01f && !line.pieces.empty()) {
      // Spaces at the end of a wrapped line take no room.
      while (!line.pieces.empty()) {
        LaidPiece& last = line.pieces.back();
        size_t keep = last.text.find_last_not_of(" \t");
        if (keep == std::string::npos) {
          line.width -= last.width;
          line.pieces.pop_back();
          continue;
        }
        if (keep + 1 < last.text.size()) {
          // The blanks are measured before the resize, since the view points into the text being
          // cut.
          float cut = measure(std::string_view(last.text).substr(keep + 1), last.bold);
          last.text.resize(keep + 1);
          last.width -= cut;
          line.width -= cut;
        }
        break;
      }
      // Adding a line may move the others in memory, so `line` must not be used after this; place
      // fetches the last line again.
      lines.emplace_back();
      lines.back().wrapped = true;
    }
    place(t, w);
  }
  TextBlock block;
  block.lines = int(lines.size());
  block.height = lineHeight * float(lines.size());
  for (const Line& l : lines) block.width = std::max(block.width, l.width);
  const int a = static_cast<int>(align);
  // The alignments are numbered row by row: 5 gives column 2 and row 1, which is right and
  // vertically centred.
  const int col = a % 3, row = a / 3;  // 0 left/top, 1 centre, 2 right/bottom
  // Three lines of height 20 centred in a box of 100 start at 20. Text larger than its box gets a
  // negative offset when centred or aligned to the far side, and so sticks out.
  float y0 = row == 0 ? 0.0f : row == 1 ? (boxH - block.height) * 0.5f : boxH - block.height;
  for (size_t i = 0; i < lines.size(); ++i) {
    const Line& l = lines[i];
    float x0 = col == 0 ? 0.0f : col == 1 ? (boxW - l.width) * 0.5f : boxW - l.width;
    for (LaidPiece p : l.pieces) {
      p.x += x0;
      p.y = y0 + lineHeight * float(i);
      block.pieces.push_back(std::move(p));
    }
  }
  return block;
}

}  // namespace rr
