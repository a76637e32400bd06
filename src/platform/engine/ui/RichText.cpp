// The parser walks the text once: at each '<' it tries to read a tag; a tag it does not know
// becomes text. Styles are kept on a stack per tag kind, so "</color>" pops only colours.
#include "platform/engine/ui/RichText.hpp"

#include <algorithm>
#include <cctype>
#include <utility>

namespace rr {

namespace {

// The value packs red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. Names must be lower
// case, because ParseColor lowers its input before comparing.
struct NamedColor {
  const char* name;
  uint32_t rgb;
};

// The usual web colour values.
constexpr NamedColor kNamed[] = {
    {"aqua", 0x00ffff},      {"black", 0x000000},   {"blue", 0x0000ff},    {"brown", 0xa52a2a},  {"cyan", 0x00ffff},
    {"darkblue", 0x0000a0},  {"fuchsia", 0xff00ff}, {"gray", 0x808080},    {"green", 0x008000},  {"grey", 0x808080},
    {"lightblue", 0xadd8e6}, {"lime", 0x00ff00},    {"magenta", 0xff00ff}, {"maroon", 0x800000}, {"navy", 0x000080},
    {"olive", 0x808000},     {"orange", 0xffa500},  {"purple", 0x800080},  {"red", 0xff0000},    {"silver", 0xc0c0c0},
    {"teal", 0x008080},      {"white", 0xffffff},   {"yellow", 0xffff00},
};

std::string Lower(std::string_view s) {
  std::string out(s);
  // The cast matters: tolower is undefined for negative values other than EOF, and a plain char
  // holding a UTF-8 byte can be negative.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

enum class TagKind { None, ColorOpen, ColorClose, BoldOpen, BoldClose, ItalicOpen, ItalicClose };

// Reads the tag starting at text[i] == '<'; returns its length (0 when it is not a tag).
size_t ReadTag(std::string_view text, size_t i, TagKind& kind, Color& color) {
  // The nearest '>' ends the tag even when another '<' comes between. Such a body matches nothing,
  // so only the first '<' becomes text and Parse tries the later one on its own.
  size_t end = text.find('>', i);
  if (end == std::string_view::npos) return 0;
  std::string_view body = text.substr(i + 1, end - i - 1);
  std::string lower = Lower(body);
  kind = TagKind::None;
  if (lower == "/color") kind = TagKind::ColorClose;
  else if (lower == "b") kind = TagKind::BoldOpen;
  else if (lower == "/b") kind = TagKind::BoldClose;
  else if (lower == "i") kind = TagKind::ItalicOpen;
  else if (lower == "/i") kind = TagKind::ItalicClose;
  else if (lower.rfind("color=", 0) == 0) {
    std::string_view value = body.substr(6);
    // Quotes come off only as a pair; the size check keeps a lone quote from counting as both.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    if (!RichText::ParseColor(value, color)) return 0;
    kind = TagKind::ColorOpen;
  }
  return kind == TagKind::None ? 0 : end - i + 1;
}

}  // namespace

bool RichText::ParseColor(std::string_view text, Color& out) {
  if (text.empty()) return false;
  if (text[0] == '#') {
    std::string_view h = text.substr(1);
    // All digits are checked first, because the two lambdas below use the result of Hex without
    // testing for -1.
    for (char c : h)
      if (Hex(c) < 0) return false;
    auto byte = [&](size_t k) { return float(Hex(h[k]) * 16 + Hex(h[k + 1])) / 255.0f; };
    // One digit stands for itself doubled, which is a factor of 17: f gives 15 * 17 = 255, and 8
    // gives 136, the same as hex 88.
    auto nibble = [&](size_t k) { return float(Hex(h[k]) * 17) / 255.0f; };
    if (h.size() == 3 || h.size() == 4) {
      out = {nibble(0), nibble(1), nibble(2), h.size() == 4 ? nibble(3) : 1.0f};
      return true;
    }
    if (h.size() == 6 || h.size() == 8) {
      out = {byte(0), byte(2), byte(4), h.size() == 8 ? byte(6) : 1.0f};
      return true;
    }
    return false;
  }
  std::string name = Lower(text);
  for (const auto& n : kNamed)
    if (name == n.name) {
      // For orange, 0xffa500, the shifts give 255, 165 and 0, each then divided by 255.
      out = {float((n.rgb >> 16) & 0xff) / 255.0f, float((n.rgb >> 8) & 0xff) / 255.0f, float(n.rgb & 0xff) / 255.0f,
             1};
      return true;
    }
  return false;
}

// Text gathers in pending until a tag applies, and is flushed before the tag changes the style, so
// it keeps the style it was written under. Colours need a stack to bring back the previous one;
// for bold and italic a depth count is enough.
std::vector<TextRun> RichText::Parse(std::string_view text, Color base) {
  std::vector<TextRun> runs;
  std::vector<Color> colors;
  int bold = 0, italic = 0;
  std::string pending;
  auto style = [&] {
    TextRun r;
    r.color = colors.empty() ? base : colors.back();
    r.bold = bold > 0;
    r.italic = italic > 0;
    return r;
  };
  auto flush = [&] {
    if (pending.empty()) return;
    TextRun r = style();
    // A tag can leave the style as it was, as bold inside bold does, so equal neighbours are
    // merged into one run.
    if (!runs.empty() && runs.back().color == r.color && runs.back().bold == r.bold && runs.back().italic == r.italic)
      runs.back().text += pending;
    else {
      r.text = std::move(pending);
      runs.push_back(std::move(r));
    }
    // Needed after the move too, since a moved-from string has unspecified content.
    pending.clear();
  };
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '<') {
      TagKind kind;
      Color c;
      size_t len = ReadTag(text, i, kind, c);
      // A closing tag with nothing open is not applied and falls through to be shown as text. This
      // also keeps pop_back off an empty stack and the counts from going below zero.
      bool applied = len > 0;
      if (applied) {
        switch (kind) {
          case TagKind::ColorClose: applied = !colors.empty(); break;
          case TagKind::BoldClose: applied = bold > 0; break;
          case TagKind::ItalicClose: applied = italic > 0; break;
          default: break;
        }
      }
      if (applied) {
        flush();
        switch (kind) {
          case TagKind::ColorOpen: colors.push_back(c); break;
          case TagKind::ColorClose: colors.pop_back(); break;
          case TagKind::BoldOpen: ++bold; break;
          case TagKind::BoldClose: --bold; break;
          case TagKind::ItalicOpen: ++italic; break;
          case TagKind::ItalicClose: --italic; break;
          case TagKind::None: break;
        }
        i += len;
        continue;
      }
    }
    // Takes one character even when it is a '<' that began no tag, so the loop always advances.
    pending += text[i++];
  }
  flush();
  return runs;
}

std::string RichText::Plain(std::string_view text) {
  std::string out;
  for (const TextRun& r : Parse(text)) out += r.text;
  return out;
}

// Judges the tag by itself, without the styles open around it: a closing tag with nothing open has
// a length here, though Parse shows it as text.
size_t RichText::TagLengthAt(std::string_view text, size_t at) {
  if (at >= text.size() || text[at] != '<') return 0;
  TagKind kind;
  Color color;
  return ReadTag(text, at, kind, color);
}

}  // namespace rr
