// Laying out label text: wrapping at the rectangle's width, line breaks, the nine alignments
// and rich-text runs that keep their colours across wrapped lines. Every character is 10 units
// wide here, so positions are exact.
#include "platform/render/TextLayout.hpp"

#include <gtest/gtest.h>

namespace rr::test {
namespace {

float TenEach(std::string_view s, bool) { return 10.0f * float(s.size()); }

std::vector<std::string> LineTexts(const TextBlock& b, float lineHeight) {
  std::vector<std::string> lines(size_t(b.lines));
  for (const auto& p : b.pieces)
    lines[size_t(p.y / lineHeight + 0.5f) - size_t(b.pieces.front().y / lineHeight + 0.5f)] += p.text;
  return lines;
}

TEST(TextLayoutTest, WrapsAtWordsAndBreaksAtNewlines) {
  struct Case {
    const char* text;
    float width;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"aaa bbb ccc", 75, {"aaa bbb", "ccc"}},  // the space it broke at is gone from both lines
      {"aaa bbb ccc", 110, {"aaa bbb ccc"}},    // fits exactly
      {"aaa\nbbb", 500, {"aaa", "bbb"}},
      {"aaa\n\nbbb", 500, {"aaa", "", "bbb"}},      // an empty line keeps its place
      {"abcdefghij xy", 50, {"abcdefghij", "xy"}},  // a word wider than the box stays whole
  };
  for (const Case& c : cases) {
    TextBlock b = TextLayout::Lay({{c.text, Color::White()}}, 20, c.width, 100, TextAlign::TopLeft, true, TenEach);
    EXPECT_EQ(LineTexts(b, 20), c.lines) << c.text << " in " << c.width;
    EXPECT_EQ(b.height, 20.0f * float(c.lines.size())) << c.text;
  }
}

TEST(TextLayoutTest, AlignsTheBlockInsideTheBox) {
  struct Case {
    TextAlign align;
    float x, y;  // of the single 40-wide, 20-high line in a 200 x 100 box
  };
  const Case cases[] = {{TextAlign::TopLeft, 0, 0},     {TextAlign::Top, 80, 0},     {TextAlign::TopRight, 160, 0},
                        {TextAlign::Left, 0, 40},       {TextAlign::Center, 80, 40}, {TextAlign::Right, 160, 40},
                        {TextAlign::BottomLeft, 0, 80}, {TextAlign::Bottom, 80, 80}, {TextAlign::BottomRight, 160, 80}};
  for (const Case& c : cases) {
    TextBlock b = TextLayout::Lay({{"abcd", Color::White()}}, 20, 200, 100, c.align, true, TenEach);
    ASSERT_EQ(b.pieces.size(), 1u);
    EXPECT_EQ(b.pieces[0].x, c.x) << int(c.align);
    EXPECT_EQ(b.pieces[0].y, c.y) << int(c.align);
  }
}

TEST(TextLayoutTest, RunsKeepTheirStylesAcrossAWrap) {
  // <color=yellow>1/3 </color>coins collected
  std::vector<TextRun> runs = {{"1/3 ", Color::Yellow()}, {"coins collected", Color::White(), true}};
  TextBlock b = TextLayout::Lay(runs, 10, 100, 100, TextAlign::TopLeft, true, TenEach);
  ASSERT_EQ(b.lines, 2);
  ASSERT_EQ(b.pieces.size(), 3u);
  EXPECT_EQ(b.pieces[0].text, "1/3 ");
  EXPECT_EQ(b.pieces[0].color, Color::Yellow());
  EXPECT_EQ(b.pieces[1].text, "coins");
  EXPECT_EQ(b.pieces[1].x, 40);
  EXPECT_TRUE(b.pieces[1].bold);
  EXPECT_EQ(b.pieces[2].text, "collected");
  EXPECT_EQ(b.pieces[2].x, 0);
  EXPECT_EQ(b.pieces[2].y, 10);
  EXPECT_EQ(b.pieces[2].color, Color::White());
}

TEST(TextLayoutTest, WithoutWrappingALineRunsPastTheBox) {
  TextBlock b = TextLayout::Lay({{"aaa bbb ccc", Color::White()}}, 20, 30, 100, TextAlign::Center, false, TenEach);
  EXPECT_EQ(b.lines, 1);
  EXPECT_EQ(b.width, 110);
  EXPECT_EQ(b.pieces[0].x, -40);  // centred, overhanging both sides
}

}  // namespace
}  // namespace rr::test
