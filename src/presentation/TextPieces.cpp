/*
 * Cuts a text from left to right, trying a markup tag at each position before a UTF-8 code point.
 * Both branches take at least one byte, so the walk ends on malformed input too.
 */
#include "presentation/TextPieces.hpp"

#include "platform/engine/ui/RichText.hpp"

namespace {

// The byte length of the well-formed code point at text[at], or 1 when none starts there.
size_t CodePointLength(std::string_view text, size_t at) {
  // Where char is signed, bytes from 0x80 up would be negative and pass for ASCII without this
  // cast.
  const auto lead = static_cast<unsigned char>(text[at]);
  // The top bits of the first byte give the length: 0xC3 shifted right by 5 is 6, so two bytes.
  size_t n = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
  // A sequence cut off by the end of the text counts as one byte, which also keeps the loop below
  // in bounds.
  if (n <= 1 || at + n > text.size()) return 1;
  for (size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(text[at + k]) & 0xC0) != 0x80) return 1;
  return n;
}

}  // namespace

std::vector<TextPiece> TextPieces::Split(std::string_view text) {
  std::vector<TextPiece> out;
  for (size_t i = 0; i < text.size();) {
    if (size_t tag = rr::RichText::TagLengthAt(text, i)) {
      out.push_back({std::string(text.substr(i, tag)), true});
      i += tag;
      continue;
    }
    const size_t n = CodePointLength(text, i);
    out.push_back({std::string(text.substr(i, n)), false});
    i += n;
  }
  return out;
}

size_t TextPieces::ShownCount(std::string_view text) {
  size_t n = 0;
  for (const TextPiece& p : Split(text)) n += p.tag ? 0 : 1;
  return n;
}
