// UI rectangles: anchors, pivots and sizes on two screen sizes, the canvas scale by height,
// scaled parents, a root fitted to a safe area below a 100-pixel cut-out, the player's UI scale
// on the whole canvas, and colours that follow the UI's palette.
#include "platform/engine/core/Screen.hpp"
#include "platform/engine/ui/Canvas.hpp"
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
  ExpectRect(panel->ScreenRect(), {560, 240, 800, 600});     // still about the centre
  // A canvas whose layout holds less grows only to its limit; it still shrinks.
  canvas->uiScaleLimit = 1.25f;
  EXPECT_NEAR(canvas->ScaleFactor(), 1.25f, 1e-6);
  Canvas::SetUiScale(0.75f);
  EXPECT_NEAR(canvas->ScaleFactor(), 0.75f, 1e-6);
  // Out of range, or not a number: clamped, or the game's own size.
  const std::pair<float, float> cases[] = {{0.5f, 0.75f}, {3, 2}, {1.25f, 1.25f}, {std::nanf(""), 1}};
  for (auto [asked, got] : cases) {
    Canvas::SetUiScale(asked);
    EXPECT_EQ(float(Canvas::uiScale), got) << asked;
  }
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
