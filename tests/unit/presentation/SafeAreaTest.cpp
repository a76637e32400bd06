// The safe-area root: its anchors from the screen's safe area and the banner's padding, what
// it leaves alone, and the canvas content it holds; the seeded choice of a random material.
#include "platform/engine/core/Screen.hpp"
#include "platform/engine/presentation/MeshRenderer.hpp"
#include "platform/engine/ui/Canvas.hpp"
#include "platform/engine/ui/UiRect.hpp"
#include "presentation/RandomTexture.hpp"
#include "presentation/SafeAreaManager.hpp"
#include "support/TestWorld.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

namespace {

using rr::test::TestWorld;

class SafeAreaTest : public ::testing::Test {
 protected:
  // A canvas whose own object is the safe-area root, with one full-screen panel in it.
  SafeAreaManager* Root(bool adLoaded, float padding = 150) {
    rr::SceneObject* o = t.Create("Canvas");
    o->SetActive(false);
    t.Add<rr::Canvas>(o);
    rect = t.Add<rr::UiRect>(o);
    rect->Stretch();
    SafeAreaManager* s = t.Add<SafeAreaManager>(o);
    s->isAdLoaded = adLoaded;
    s->adPaddingTop = padding;
    t.Add<rr::UiRect>(t.Create("Panel", o))->Stretch();
    o->SetActive(true);
    return s;
  }
  TestWorld t{rr::test::TestWorldOptions{.realAssets = false}};
  rr::UiRect* rect = nullptr;
};

TEST_F(SafeAreaTest, AnchorsFollowTheSafeAreaAndTheBanner) {
  struct Case {
    rr::Rect safe;
    bool ad;
    float padding;
    rr::Vec2 min, max;
  };
  for (const Case& c : {Case{{0, 0, 1080, 2300}, false, 150, {0, 0}, {1, 2300 / 2400.0f}},
                        Case{{0, 0, 1080, 2300}, true, 150, {0, 0}, {1, 2150 / 2400.0f}},
                        Case{{0, 0, 1080, 2300}, true, 0, {0, 0}, {1, 2300 / 2400.0f}},
                        Case{{0, 0, 1080, 2300}, true, 3000, {0, 0}, {1, 0}},
                        Case{{40, 100, 1000, 2200}, true, 3000, {40 / 1080.0f, 100 / 2400.0f}, {1040 / 1080.0f, 100 / 2400.0f}}}) {
    SCOPED_TRACE(std::to_string(c.safe.y) + (c.ad ? " ad " : " ") + std::to_string(c.padding));
    rr::Screen::SetSize(1080, 2400);
    rr::Screen::SetSafeArea(c.safe);
    SafeAreaManager* s = Root(c.ad, c.padding);
    t.Step(1);
    EXPECT_NEAR(rect->anchorMin.x, c.min.x, 1e-5f);
    EXPECT_NEAR(rect->anchorMin.y, c.min.y, 1e-5f);
    EXPECT_NEAR(rect->anchorMax.x, c.max.x, 1e-5f);
    EXPECT_NEAR(rect->anchorMax.y, c.max.y, 1e-5f);
    EXPECT_EQ(rect->OffsetMin(), (rr::Vec2{0, 0}));
    EXPECT_EQ(rect->OffsetMax(), (rr::Vec2{0, 0}));
    EXPECT_EQ(s->lastSafeArea, c.safe);
    t.world().Destroy(&s->Owner());
  }
  // A 1280x720 window pads in proportion: 100 pixels, not 150 (the banner is drawn smaller).
  rr::Screen::SetSize(1280, 720);
  rr::Screen::SetSafeArea({0, 0, 1280, 720});
  Root(true);
  t.Step(1);
  EXPECT_NEAR(rect->anchorMax.y, 620 / 720.0f, 1e-5f);
  // A 4K desktop screen draws the banner twice the size of full HD's, so it pads 300 pixels.
  rr::Screen::SetSize(3840, 2160);
  rr::Screen::SetSafeArea({0, 0, 3840, 2160});
  Root(true);
  t.Step(1);
  EXPECT_NEAR(rect->anchorMax.y, 1860 / 2160.0f, 1e-5f);
}

TEST_F(SafeAreaTest, TheCanvasContentFillsTheSafeAreaAndFollowsAResize) {
  rr::Screen::SetSize(2400, 1080);
  rr::Screen::SetSafeArea({100, 0, 2300, 1080});
  Root(false);
  t.Step(1);
  EXPECT_EQ(rr::UiRect::ScreenRectOf(*t.Find("Canvas/Panel")), (rr::Rect{100, 0, 2300, 1080}));

  // Left alone while the safe area stays: a change made by hand is kept.
  rect->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  t.Step(3);
  EXPECT_EQ(rect->anchorMin, (rr::Vec2{0.5f, 0.5f}));

  rr::Screen::SetSize(1200, 540);  // a new size: the whole screen is safe again
  t.Step(1);
  EXPECT_EQ(rect->anchorMin, (rr::Vec2{0, 0}));
  EXPECT_EQ(rect->anchorMax, (rr::Vec2{1, 1}));
  EXPECT_EQ(rr::UiRect::ScreenRectOf(*t.Find("Canvas/Panel")), (rr::Rect{0, 0, 1200, 540}));
}

TEST_F(SafeAreaTest, AScreenWithNoWidthGivesNoNaN) {
  rr::Screen::SetSize(0, 0);
  rr::Screen::SetSafeArea({0, 0, 0, 0});
  Root(true);
  t.Step(2);
  for (float v : {rect->anchorMin.x, rect->anchorMin.y, rect->anchorMax.x, rect->anchorMax.y})
    EXPECT_TRUE(std::isfinite(v)) << v;
}

std::string ChosenMaterial(uint64_t seed, int materials) {
  TestWorld t{rr::test::TestWorldOptions{.realAssets = false, .seed = seed}};
  std::string list;
  t.WriteAsset("materials/plain.json", R"({ "type": "Material", "fields": { "shader": "standard" } })");
  for (int i = 0; i < materials; ++i) {
    const std::string path = "materials/wood" + std::to_string(i) + ".json";
    t.WriteAsset(path, R"({ "type": "Material", "fields": { "shader": "standard" } })");
    list += (i ? ", " : "") + std::string(R"({ "asset": ")") + path + "\" }";
  }
  std::vector<std::string> errors;
  EXPECT_TRUE(t.LoadScene(R"({ "objects": [ { "name": "Crate", "components": [
      { "type": "MeshRenderer", "fields": { "material": { "asset": "materials/plain.json" } } },
      { "type": "RandomTexture", "fields": { "NewMaterialToApply": [ )" + list + " ] } } ] } ] }",
                          &errors))
      << (errors.empty() ? "" : errors[0]);
  t.Step(1);
  const rr::MeshRenderer* r = t.Find("Crate")->GetComponent<rr::MeshRenderer>();
  return r->material ? r->material.Path() : "";
}

TEST(RandomTextureTest, TheSameSeedPicksTheSameMaterialAndAnEmptyListNone) {
  std::set<std::string> seen;
  for (uint64_t seed : {1, 2, 3, 4}) {
    const std::string first = ChosenMaterial(seed, 3);
    EXPECT_EQ(ChosenMaterial(seed, 3), first) << seed;
    seen.insert(first);
  }
  EXPECT_GE(seen.size(), 2u);
  EXPECT_EQ(ChosenMaterial(1, 0), "materials/plain.json");
}

}  // namespace
