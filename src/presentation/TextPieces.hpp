// A label's text cut into the steps the text effects take: each shown character (one whole
// UTF-8 code point) and each markup tag, in order. Typing shows a tag together with the
// character after it and never half a multibyte character; only shown characters count
// towards an effect's length. A byte that does not start a well-formed code point is a
// character of its own, so a broken text still types to its end.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct TextPiece {
  std::string text;
  bool tag = false;
};

class TextPieces {
 public:
  static std::vector<TextPiece> Split(std::string_view text);
  // The number of shown characters (tags left out).
  static size_t ShownCount(std::string_view text);
};
