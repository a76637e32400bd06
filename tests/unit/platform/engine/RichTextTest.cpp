// Rich-text markup of labels: colour runs, nesting, styles and malformed tags shown as text.
#include "platform/engine/ui/RichText.hpp"
#include "platform/engine/ui/Text.hpp"

#include <gtest/gtest.h>

#include <climits>

namespace rr::test {
namespace {

// Compares whole lists of runs, each a text with its colour and style, against lists built by
// hand. The parser is given a base colour for text outside every colour tag, and a tag it can't
// read has to stay in the text as written. Expected colours come from literal components or from
// the colour parser, whose spellings have a test of their own. The last test covers a label with
// markup switched off and the commas in large numbers.
Color Hex(const char* text) {
  Color c;
  EXPECT_TRUE(RichText::ParseColor(text, c)) << text;
  return c;
}

TextRun Span(std::string text, Color c, bool bold = false, bool italic = false) {
  return {std::move(text), c, bold, italic};
}

TEST(RichTextTest, TaskRowParsesIntoItsColouredRuns) {
  const Color base{0.2f, 0.3f, 0.4f, 1};
  // Two colour tags open and only one closes, so yellow is still open when the text ends. That
  // must not add an empty third run.
  auto runs = RichText::Parse("<color=yellow>1/3<color=white>- coins collected </color>", base);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0], Span("1/3", Color(1, 1, 0, 1)));
  EXPECT_EQ(runs[1], Span("- coins collected ", Color(1, 1, 1, 1)));
  EXPECT_EQ(RichText::Plain("<color=yellow>1/3<color=white>- coins collected </color>"), "1/3- coins collected ");
}

TEST(RichTextTest, NestingStylesAndMalformedTags) {
  const Color b = Color::Black();
  const Color grey = Hex("#808080"), white = Color::White(), red = Color::Red();
  struct Case {
    const char* text;
    std::vector<TextRun> runs;
  };
  const Case cases[] = {
      {"", {}},
      {"plain", {Span("plain", b)}},
      {"<color=grey>2</color>:<color=white> Break 3 boxes",
       {Span("2", grey), Span(":", b), Span(" Break 3 boxes", white)}},
      {"<color=red>a<color=#00F>b</color>c</color>d",
       {Span("a", red), Span("b", Hex("#0000ff")), Span("c", red), Span("d", b)}},
      {"<COLOR=Red>x</Color>", {Span("x", red)}},
      {"<color=\"#ff000080\">half</color>", {Span("half", Color(1, 0, 0, 128.0f / 255.0f))}},
      {"<b>bold <i>both</i></b> none", {Span("bold ", b, true), Span("both", b, true, true), Span(" none", b)}},
      {"<color=nope>x", {Span("<color=nope>x", b)}},
      {"a</color>b</b>", {Span("a</color>b</b>", b)}},
      {"<color=red>open <color=blue", {Span("open <color=blue", red)}},
      {"1 < 2 <size=3>", {Span("1 < 2 <size=3>", b)}},
  };
  for (const Case& c : cases) EXPECT_EQ(RichText::Parse(c.text, b), c.runs) << c.text;
}

TEST(RichTextTest, ColourSpellings) {
  Color c;
  EXPECT_TRUE(RichText::ParseColor("#abc", c));
  // Each digit of the short form is doubled, so a, b and c become 0xaa, 0xbb and 0xcc, with alpha
  // 1.
  EXPECT_EQ(c, Color(0xaa / 255.0f, 0xbb / 255.0f, 0xcc / 255.0f, 1));
  for (const char* bad : {"", "#", "#12", "#12345", "#gggggg", "chartreuse"})
    EXPECT_FALSE(RichText::ParseColor(bad, c)) << bad;
}

TEST(RichTextTest, LabelWithoutMarkupAndThousands) {
  Text label;
  label.text = "<b>as is</b>";
  label.richText = false;
  ASSERT_EQ(label.Runs().size(), 1u);
  EXPECT_EQ(label.Runs()[0].text, "<b>as is</b>");
  EXPECT_EQ(label.ShownText(), "<b>as is</b>");

  // LLONG_MIN has no positive counterpart in long long, so code that negates the value before
  // splitting it into groups would overflow on that row.
  const std::pair<long long, const char*> cases[] = {
      {0, "0"},          {999, "999"},           {1000, "1,000"},
      {-1500, "-1,500"}, {1234567, "1,234,567"}, {LLONG_MIN, "-9,223,372,036,854,775,808"}};
  for (auto [v, s] : cases) EXPECT_EQ(Text::WithThousands(v), s);
}

}  // namespace
}  // namespace rr::test
