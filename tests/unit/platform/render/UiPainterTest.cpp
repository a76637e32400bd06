// What the UI painter puts into its draw list for the UI model: filled images cut to their
// fill, text inside its label's rectangle, a button's tint following its state, and the option
// rows of an open drop-down (which the front end routes clicks to). No GL is needed: the draw
// list is plain vertices.
#include "platform/render/UiPainter.hpp"

#include "platform/engine/core/Screen.hpp"
#include "platform/engine/ui/Button.hpp"
#include "platform/engine/ui/Canvas.hpp"
#include "platform/engine/ui/Dropdown.hpp"
#include "platform/engine/ui/Image.hpp"
#include "platform/engine/ui/Text.hpp"
#include "platform/engine/ui/UiRect.hpp"
#include "platform/render/FontSet.hpp"
#include "platform/render/TextureCache.hpp"
#include "support/TestWorld.hpp"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cfloat>

namespace rr::test {
namespace {

struct Bounds {
  float x0 = FLT_MAX, y0 = FLT_MAX, x1 = -FLT_MAX, y1 = -FLT_MAX;
  int count = 0;
};

class UiPainterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(fonts.Load(why)) << why;
    painter = std::make_unique<UiPainter>(fonts, textures);
    list = std::make_unique<ImDrawList>(&painter->Shared());
    Screen::SetSize(1920, 1080);
    canvas = t.Create("Canvas");
    canvas->AddComponent<Canvas>();
  }
  SceneObject* Element(const char* name, Vec2 pos, Vec2 size) {
    SceneObject* o = t.Create(name, canvas);
    UiRect* r = o->AddComponent<UiRect>();
    r->anchoredPosition = pos;
    r->sizeDelta = size;
    return o;
  }
  // Paints and returns the bounds of the vertices of the given colour.
  Bounds Paint(ImU32 color) {
    list->_ResetForNewFrame();
    painter->PaintScreen(t.world(), *list, 1920, 1080);
    Bounds b;
    for (const ImDrawVert& v : list->VtxBuffer)
      if (v.col == color) {
        b.x0 = std::min(b.x0, v.pos.x), b.x1 = std::max(b.x1, v.pos.x);
        b.y0 = std::min(b.y0, v.pos.y), b.y1 = std::max(b.y1, v.pos.y);
        ++b.count;
      }
    return b;
  }

  TestWorld t;
  FontSet fonts;
  TextureCache textures{""};
  std::unique_ptr<UiPainter> painter;
  std::unique_ptr<ImDrawList> list;
  SceneObject* canvas = nullptr;
};

TEST_F(UiPainterTest, FilledImagesShowTheirShare) {
  // A 400 x 100 bar in the middle of a 1920 x 1080 screen: x 760..1160, y 490..590 (y down).
  Image* img = Element("Bar", {0, 0}, {400, 100})->AddComponent<Image>();
  img->color = {1, 0, 0, 1};
  img->fillMethod = FillMethod::Horizontal;
  struct Case {
    int origin;
    float fill, x0, x1;
  };
  for (Case c : {Case{0, 0.25f, 760, 860}, Case{1, 0.25f, 1060, 1160}, Case{0, 1.0f, 760, 1160}}) {
    img->fillOrigin = c.origin;
    img->SetFillAmount(c.fill);
    Bounds b = Paint(IM_COL32(255, 0, 0, 255));
    EXPECT_NEAR(b.x0, c.x0, 0.5f) << c.origin << " " << c.fill;
    EXPECT_NEAR(b.x1, c.x1, 0.5f) << c.origin << " " << c.fill;
    EXPECT_NEAR(b.y0, 490, 0.5f);
    EXPECT_NEAR(b.y1, 590, 0.5f);
  }
  img->SetFillAmount(0);
  EXPECT_EQ(Paint(IM_COL32(255, 0, 0, 255)).count, 0);
}

TEST_F(UiPainterTest, TextStaysInItsLabelAndScalesWithTheScreen) {
  Text* label = Element("Clock", {0, 400}, {600, 120})->AddComponent<Text>();
  label->text = "<color=#00ff00>01:30</color>";
  label->fontSize = 80;
  Bounds b = Paint(IM_COL32(0, 255, 0, 255));
  ASSERT_GE(b.count, 20);  // four corners for each of the five glyphs
  // The label's box: x 660..1260, y 80..200 on screen.
  EXPECT_GE(b.x0, 660);
  EXPECT_LE(b.x1, 1260);
  EXPECT_GE(b.y0, 80);
  EXPECT_LE(b.y1, 200);
  float width1080 = b.x1 - b.x0;
  // At half the height the canvas scales by half, and so does the text.
  Screen::SetSize(960, 540);
  list->_ResetForNewFrame();
  painter->PaintScreen(t.world(), *list, 960, 540);
  Bounds half;
  for (const ImDrawVert& v : list->VtxBuffer)
    if (v.col == IM_COL32(0, 255, 0, 255)) half.x0 = std::min(half.x0, v.pos.x), half.x1 = std::max(half.x1, v.pos.x);
  EXPECT_NEAR(half.x1 - half.x0, width1080 * 0.5f, 2.0f);
}

TEST_F(UiPainterTest, AButtonTintsItsGraphicByState) {
  SceneObject* o = Element("Play", {0, 0}, {300, 100});
  Image* img = o->AddComponent<Image>();
  img->color = {1, 1, 1, 1};
  Button* b = o->AddComponent<Button>();
  b->tints.disabled = {0.5f, 0.5f, 0.5f, 1};
  EXPECT_GT(Paint(IM_COL32(255, 255, 255, 255)).count, 0);
  b->SetInteractable(false);
  EXPECT_EQ(Paint(IM_COL32(255, 255, 255, 255)).count, 0);
  EXPECT_GT(Paint(IM_COL32(128, 128, 128, 255)).count, 0);
}

TEST_F(UiPainterTest, AnOpenDropdownListsItsOptionsBelowIt) {
  SceneObject* o = Element("Fps", {0, 0}, {300, 60});
  o->AddComponent<Image>();
  Dropdown* d = o->AddComponent<Dropdown>();
  d->AddOptions({"30", "60", "120"});
  Paint(0);
  EXPECT_TRUE(painter->OpenLists().empty());
  d->Open();
  Paint(0);
  ASSERT_EQ(painter->OpenLists().size(), 1u);
  const auto& rows = painter->OpenLists()[0].options;
  ASSERT_EQ(rows.size(), 3u);
  // Screen pixels, y up: the drop-down spans y 510..570, so its rows are 450..510, 390..450...
  EXPECT_EQ(rows[0], (Rect{810, 450, 300, 60}));
  EXPECT_EQ(rows[2], (Rect{810, 330, 300, 60}));
}

}  // namespace
}  // namespace rr::test
