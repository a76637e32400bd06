// UI rectangles: anchors, pivots and sizes on two screen sizes, the canvas scale by height,
// scaled parents, a root fitted to a safe area below a 100-pixel cut-out, the player's UI scale
// on the whole canvas, elements and groups fitted to an area of a smaller canvas, and colours
// that follow the UI's palette.
#include "platform/engine/core/Screen.hpp"
#include "platform/engine/ui/Canvas.hpp"
#include "platform/engine/ui/FitToArea.hpp"
#include "platform/engine/ui/Image.hpp"
#include "platform/engine/ui/PaletteTint.hpp"
#include "platform/engine/ui/UiRect.hpp"
#include "support/TestWorld.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

namespace rr::test {
namespace {

void ExpectRect(const Rect& got, Rect want) {
  EXPECT_NEAR(got.x, want.x, 1e-2) << got.ToText();
  EXPECT_NEAR(got.y, want.y, 1e-2) << got.ToText();
  EXPECT_NEAR(got.width, want.width, 1e-2) << got.ToText();
  EXPECT_NEAR(got.height, want.height, 1e-2) << got.ToText();
}

class UiLayoutTest : public ::testing::Test {
 protected:
  UiRect* Element(const char* name, SceneObject* parent, Vec2 amin, Vec2 amax, Vec2 pivot, Vec2 pos, Vec2 size) {
    UiRect* r = t.Create(name, parent)->AddComponent<UiRect>();
    r->anchorMin = amin, r->anchorMax = amax, r->pivot = pivot, r->anchoredPosition = pos, r->sizeDelta = size;
    return r;
  }
  void SetUp() override {
    root = t.Create("Canvas");
    canvas = root->AddComponent<Canvas>();
    full = Element("Full", root, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    corner = Element("Corner", root, {1, 1}, {1, 1}, {1, 1}, {-20, -20}, {200, 100});
    panel = Element("Panel", root, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 300});
    half = Element("Half", &panel->Owner(), {0, 0}, {0.5f, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    half->SetOffsets({10, 10}, {-10, -10});
  }
  TestWorld t;
  SceneObject* root = nullptr;
  Canvas* canvas = nullptr;
  UiRect *full = nullptr, *corner = nullptr, *panel = nullptr, *half = nullptr;
};

TEST_F(UiLayoutTest, AnchorsAndSizesOnALandscapeAndAPortraitScreen) {
  struct Case {
    int w, h;
    float scale;
    Rect full, corner, half;
  };
  const float k = 2400.0f / 1080.0f;  // portrait: 2400 pixels high for 1080 reference units
  const Case cases[] = {
      {1920, 1080, 1, {0, 0, 1920, 1080}, {1700, 960, 200, 100}, {770, 400, 180, 280}},
      {1080,
       2400,
       k,
       {0, 0, 1080, 2400},
       {(486 - 220) * k, 960 * k, 200 * k, 100 * k},
       {(243 - 200 + 10) * k, (540 - 150 + 10) * k, 180 * k, 280 * k}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    Screen::SetSize(c.w, c.h);
    EXPECT_NEAR(canvas->ScaleFactor(), c.scale, 1e-5);
    ExpectRect(full->ScreenRect(), c.full);
    ExpectRect(corner->ScreenRect(), c.corner);
    ExpectRect(half->ScreenRect(), c.half);
    EXPECT_NEAR(half->Width(), 180, 1e-3);  // layout units do not change with the screen
  }
}

TEST_F(UiLayoutTest, OffsetsRoundTripAndScaleActsAboutThePivot) {
  EXPECT_EQ(half->OffsetMin(), (Vec2{10, 10}));
  EXPECT_EQ(half->OffsetMax(), (Vec2{-10, -10}));
  corner->pivot = {0, 0};
  corner->SetOffsets({-300, -150}, {-100, -50});
  ExpectRect(corner->ScreenRect(), {1620, 930, 200, 100});

  // The panel (400 x 300 about the screen's centre) doubled: its children double with it.
  panel->Owner().transform.SetLocalScale({2, 2, 1});
  ExpectRect(panel->ScreenRect(), {560, 240, 800, 600});
  ExpectRect(half->ScreenRect(), {580, 260, 360, 560});
  panel->Owner().transform.SetLocalScale({0, 0, 1});
  EXPECT_TRUE(half->ScreenRect().IsEmpty());
}

TEST_F(UiLayoutTest, TheUiScaleGrowsTheWholeCanvasAndEachElementKeepsItsAnchor) {
  Screen::SetSize(1920, 1080);
  Canvas::SetUiScale(2);
  EXPECT_NEAR(canvas->ScaleFactor(), 2, 1e-6);
  EXPECT_NEAR(canvas->RootRect().width, 960, 1e-3);
  ExpectRect(full->ScreenRect(), {0, 0, 1920, 1080});
  ExpectRect(corner->ScreenRect(), {1480, 840, 400, 200});  // still 20 units off the corner
  ExpectRect(panel->ScreenRect(), {560, 240, 800, 600});    // still about the centre
  // A canvas that is not the game's UI (an ad's) keeps its own size.
  canvas->followsUiScale = false;
  EXPECT_NEAR(canvas->ScaleFactor(), 1, 1e-6);
  canvas->followsUiScale = true;
  Canvas::SetUiScale(0.75f);
  EXPECT_NEAR(canvas->ScaleFactor(), 0.75f, 1e-6);
  // Out of range, or not a number: clamped, or the game's own size.
  const std::pair<float, float> cases[] = {{0.5f, 0.75f}, {3, 2}, {1.25f, 1.25f}, {std::nanf(""), 1}};
  for (auto [asked, got] : cases) {
    Canvas::SetUiScale(asked);
    EXPECT_EQ(float(Canvas::uiScale), got) << asked;
  }
}

// A dialog and a column of two buttons at a corner, on a 1920 x 1080 screen at three UI scales:
// each fits its area (the dialog the whole canvas less 20 units a side, the column the left half
// below a 100-unit bar), shrinking about the area's pivot and never growing; sliding in still.
TEST_F(UiLayoutTest, WhatWouldNotFitItsAreaShrinksIntoItAndNothingGrows) {
  Screen::SetSize(1920, 1080);
  UiRect* dialog = Element("Dialog", root, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 100}, {1200, 800});
  dialog->Owner().transform.SetLocalScale({0.9f, 0.9f, 1});  // authored scale: kept, fitted as drawn
  FitToArea* fit = dialog->Owner().AddComponent<FitToArea>();
  fit->insetMin = fit->insetMax = {20, 20};
  UiRect* inside = Element("Inside", &dialog->Owner(), {1, 1}, {1, 1}, {1, 1}, {0, 0}, {100, 50});
  UiRect* a = Element("A", root, {0, 1}, {0, 1}, {0, 1}, {80, -120}, {600, 300});
  UiRect* b = Element("B", root, {0, 1}, {0, 1}, {0, 1}, {80, -440}, {600, 300});
  for (UiRect* r : {a, b}) {
    FitToArea* f = r->Owner().AddComponent<FitToArea>();
    f->group = "column";
    f->areaMax = {0.5f, 1};
    f->insetMax = {0, 100};
    f->pivot = {0, 1};
  }
  struct Case {
    float scale;
    Rect dialog, inside, a, b;  // in screen pixels
  };
  const float k150 = 680.0f / 720, k200 = std::min(920.0f / 1080, 500.0f / 720), c200 = 440.0f / 620;
  const Case cases[] = {
      // Room to spare: as authored (the dialog 1080 x 720 drawn, 100 units above the centre).
      {0.75f, {555, 345, 810, 540}, {1297.5f, 851.25f, 67.5f, 33.75f}, {60, 765, 450, 225}, {60, 525, 450, 225}},
      {1, {420, 280, 1080, 720}, {1410, 955, 90, 45}, {80, 660, 600, 300}, {80, 340, 600, 300}},
      // 1280 x 720 units: the dialog shrinks to the area's 680 units of height and moves down
      // into it; the column is as tall as its area and only moves into it (up 20, left 40).
      {1.5f,
       {1.5f * (640 - 540 * k150), 30, 1.5f * 1080 * k150, 1020},
       {1.5f * (640 + 540 * k150 - 90 * k150), 1050 - 1.5f * 45 * k150, 1.5f * 90 * k150, 1.5f * 45 * k150},
       {60, 480, 900, 450},
       {60, 0, 900, 450}},
      // 960 x 540 units: both shrink, the column to the height left under the bar, at its left edge.
      {2,
       {2 * (480 - 540 * k200), 40, 2 * 1080 * k200, 1000},
       {2 * (480 + 540 * k200 - 90 * k200), 1040 - 2 * 45 * k200, 2 * 90 * k200, 2 * 45 * k200},
       {2 * (480 - 600 * c200), 2 * (440 - 300 * c200), 1200 * c200, 600 * c200},
       {2 * (480 - 600 * c200), 0, 1200 * c200, 600 * c200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    Canvas::SetUiScale(c.scale);
    ExpectRect(dialog->ScreenRect(), c.dialog);
    ExpectRect(inside->ScreenRect(), c.inside);
    ExpectRect(a->ScreenRect(), c.a);
    ExpectRect(b->ScreenRect(), c.b);
  }
  // A slide from below the screen stays a slide (the move into the area is the resting one's),
  // and ends on the fitted place.
  Canvas::SetUiScale(2);
  dialog->anchoredPosition.y = -1000;
  EXPECT_LT(dialog->ScreenRect().yMax(), 0);
  dialog->anchoredPosition.y = 100;
  ExpectRect(dialog->ScreenRect(), cases[3].dialog);
  // Left below for good, it rests there after a few frames and is moved into its area again.
  dialog->anchoredPosition.y = -1000;
  t.Step(4);
  ExpectRect(dialog->ScreenRect(), {cases[3].dialog.x, 40, cases[3].dialog.width, cases[3].dialog.height});
  dialog->anchoredPosition.y = 100;
  t.Step(4);
  // A member switched off leaves the group: the other fits alone, to the area's width.
  Canvas::SetUiScale(2);
  b->Owner().SetActive(false);
  ExpectRect(a->ScreenRect(), {0, 368, 960, 480});
}

TEST_F(UiLayoutTest, ATintedElementFollowsThePaletteByTheEndOfTheFrame) {
  Image* image = panel->Owner().AddComponent<Image>();
  PaletteTint* tint = panel->Owner().AddComponent<PaletteTint>();
  tint->colors = {{1, 0, 0, 1}, {0, 0, 1, 1}};
  tint->Apply();
  EXPECT_EQ(image->color, (Color{1, 0, 0, 1}));
  PaletteTint::SetPalette(1);
  t.Step(1);
  EXPECT_EQ(image->color, (Color{0, 0, 1, 1}));
  PaletteTint::SetPalette(5);  // a palette the list lacks: its first colour
  t.Step(1);
  EXPECT_EQ(image->color, (Color{1, 0, 0, 1}));
}

TEST_F(UiLayoutTest, SafeAreaRootKeepsTheTopBarBelowTheCutOut) {
  Screen::SetSize(1080, 2400);
  Screen::SetSafeArea({0, 0, 1080, 2300});
  Rect safe = Screen::SafeArea();
  UiRect* fit = Element("Safe", root, {safe.x / 1080, safe.y / 2400}, {safe.xMax() / 1080, safe.yMax() / 2400},
                        {0.5f, 0.5f}, {0, 0}, {0, 0});
  EXPECT_NEAR(fit->anchorMax.y, 2300.0f / 2400.0f, 1e-6);
  UiRect* bar = Element("Bar", &fit->Owner(), {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 120});
  ExpectRect(fit->ScreenRect(), {0, 0, 1080, 2300});
  Rect r = bar->ScreenRect();
  EXPECT_NEAR(r.yMax(), 2300, 1e-2);
  EXPECT_NEAR(r.width, 1080, 1e-2);
  EXPECT_NEAR(r.height, 120 * 2400.0f / 1080.0f, 1e-2);
  // A new screen size makes the whole screen safe again.
  Screen::SetSize(1920, 1080);
  EXPECT_EQ(Screen::SafeArea(), (Rect{0, 0, 1920, 1080}));
}

TEST_F(UiLayoutTest, WorldSpaceCanvasHasNoScreenRectangle) {
  canvas->space = CanvasSpace::World;
  root->AddComponent<UiRect>()->sizeDelta = {100, 20};
  ExpectRect(full->CanvasRect(), {0, 0, 100, 20});
  EXPECT_TRUE(full->ScreenRect().IsEmpty());
  EXPECT_TRUE(UiRect::ScreenRectOf(*t.Create("Loose")).IsEmpty());
}

}  // namespace
}  // namespace rr::test

namespace rr::test {
namespace {

TEST(ColumnLayoutTest, StacksActiveRowsFromTheTopInSiblingOrder) {
  TestWorld t;
  ASSERT_TRUE(t.LoadScene(R"({ "objects": [ { "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
      { "name": "List", "rect": { "anchorMin": [0, 0], "anchorMax": [0, 0], "sizeDelta": [400, 600], "pivot": [0, 0] },
        "components": [ { "type": "ColumnLayout", "fields": { "spacing": 10, "paddingTop": 5 } } ],
        "children": [
          { "name": "A", "rect": { "sizeDelta": [100, 50] } },
          { "name": "Hidden", "active": false, "rect": { "sizeDelta": [100, 70] } },
          { "name": "B", "rect": { "sizeDelta": [100, 30] } } ] } ] } ] })"));
  t.Step(1);
  Rect a = t.Find("Canvas/List/A")->GetComponent<UiRect>()->CanvasRect();
  Rect b = t.Find("Canvas/List/B")->GetComponent<UiRect>()->CanvasRect();
  EXPECT_FLOAT_EQ(a.y + a.height, 600 - 5);  // hangs from the top, below the padding
  EXPECT_FLOAT_EQ(a.height, 50);
  EXPECT_FLOAT_EQ(a.width, 400);
  EXPECT_FLOAT_EQ(b.y + b.height, a.y - 10);  // the hidden row takes no room
  EXPECT_FLOAT_EQ(b.height, 30);
}

// The panel behind a list grows and shrinks with its rows, and keeps its top edge.
TEST(ColumnLayoutTest, TheFitTargetTakesTheHeightOfTheRows) {
  TestWorld t;
  ASSERT_TRUE(t.LoadScene(R"({ "objects": [ { "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
      { "id": "panel", "name": "Panel", "rect": { "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "sizeDelta": [400, 20] },
        "children": [
          { "name": "List", "rect": { "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
            "components": [ { "type": "ColumnLayout", "fields": { "spacing": 10, "paddingTop": 5, "paddingBottom": 7, "fitTarget": { "ref": "panel" } } } ],
            "children": [
              { "name": "A", "rect": { "sizeDelta": [100, 50] } },
              { "name": "B", "rect": { "sizeDelta": [100, 30] } } ] } ] } ] } ] })"));
  t.Step(1);
  UiRect* panel = t.Find("Canvas/Panel")->GetComponent<UiRect>();
  const float top = panel->CanvasRect().y + panel->CanvasRect().height;
  EXPECT_FLOAT_EQ(panel->Height(), 5 + 50 + 10 + 30 + 7);
  t.Find("Canvas/Panel/List/B")->SetActive(false);
  t.Step(1);
  EXPECT_FLOAT_EQ(panel->Height(), 5 + 50 + 7);
  EXPECT_FLOAT_EQ(panel->CanvasRect().y + panel->CanvasRect().height, top);
  Rect a = t.Find("Canvas/Panel/List/A")->GetComponent<UiRect>()->CanvasRect();
  EXPECT_FLOAT_EQ(a.y + a.height, top - 5);
}

}  // namespace
}  // namespace rr::test
