// The real renderer on an offscreen GL context (SDL_VIDEODRIVER=offscreen: EGL on Mesa, no
// display needed). A scene runs 3 s on the virtual clock and is drawn twice, once as it is and
// once with the player's truck switched off: the pictures differ where the truck is and hardly
// anywhere else; the label's rectangle holds text pixels; the sky and the ground show their
// colours; a world-space canvas (a health bar over the truck) shows in the scene.
//
// The scene and its objects are parameters (environment variables, set by tests/CMakeLists):
//   RR_SMOKE_SCENE  scene name from assets/build.json            (testtrack)
//   RR_SMOKE_TRUCK  path of the truck object; empty: the player-driven truck (Truck)
//   RR_SMOKE_GROUND path of an object drawn with the ground's material (Ground)
//   RR_SMOKE_LABEL  path of a label to check; empty: the test adds a clock label of its own
//   RR_SMOKE_LEVEL  the selected level number (as rigrun's --level), when set
//   RR_SMOKE_PREFS  saved values before the scene loads, "KEY=KIND:VALUE" separated by ";"
//   RR_SMOKE_CLICK  path of a button clicked 1 s after it shows (an objectives panel's, which
//                   shows once the level's intro has played)
//   RR_SMOKE_SHOW   paths of objects switched on before the run, separated by ";" (a clock box
//                   that a level without a time limit keeps hidden)
//   RR_SMOKE_OUT    folder to keep the pictures in (a temporary one otherwise)
#include "core/SavedProgress.hpp"
#include "menus/LevelsUiManager.hpp"
#include "platform/engine/presentation/Camera.hpp"
#include "platform/engine/presentation/MeshRenderer.hpp"
#include "platform/engine/scene/SceneManager.hpp"
#include "platform/engine/ui/Canvas.hpp"
#include "platform/engine/ui/Image.hpp"
#include "platform/engine/ui/Text.hpp"
#include "platform/engine/ui/UiRect.hpp"
#include "platform/render/DesktopFrontEnd.hpp"
#include "platform/render/PngFile.hpp"
#include "platform/render/SceneRenderer.hpp"
#include "platform/vehicle/VehicleController.hpp"
#include "support/TempDir.hpp"
#include "support/TestWorld.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace rr::test {
namespace {

std::string Param(const char* name, const char* fallback) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string(fallback);
}

std::vector<std::string> Split(std::string list) {
  std::vector<std::string> parts;
  while (!list.empty()) {
    size_t end = list.find(';');
    parts.push_back(list.substr(0, end));
    list = end == std::string::npos ? "" : list.substr(end + 1);
  }
  return parts;
}

struct Box {
  int x0, y0, x1, y1;  // pixels, rows from the bottom, half-open
  bool Contains(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
  int Area() const { return std::max(0, x1 - x0) * std::max(0, y1 - y0); }
};

Box Clamp(Box b, const Image8& img) {
  return {std::clamp(b.x0, 0, img.width), std::clamp(b.y0, 0, img.height), std::clamp(b.x1, 0, img.width),
          std::clamp(b.y1, 0, img.height)};
}

Box ToBox(const Rect& r) {
  return {int(std::floor(r.x)), int(std::floor(r.y)), int(std::ceil(r.xMax())), int(std::ceil(r.yMax()))};
}

bool Overlap(const Box& a, const Box& b) {
  return a.Area() > 0 && a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

Color Mean(const Image8& img, Box b) {
  b = Clamp(b, img);
  double r = 0, g = 0, bl = 0;
  for (int y = b.y0; y < b.y1; ++y)
    for (int x = b.x0; x < b.x1; ++x) r += img.At(x, y)[0], g += img.At(x, y)[1], bl += img.At(x, y)[2];
  double n = std::max(1, b.Area()) * 255.0;
  return {float(r / n), float(g / n), float(bl / n), 1};
}

bool Differs(const Image8& a, const Image8& b, int x, int y, int threshold = 24) {
  for (int c = 0; c < 3; ++c)
    if (std::abs(int(a.At(x, y)[c]) - int(b.At(x, y)[c])) > threshold) return true;
  return false;
}

float Dist(Color a, Color b) {
  return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b));
}

// Distance from c to the segment between a and b in RGB.
float DistToSegment(Color c, Color a, Color b) {
  float dx = b.r - a.r, dy = b.g - a.g, dz = b.b - a.b;
  float len2 = dx * dx + dy * dy + dz * dz;
  float t = len2 > 0 ? std::clamp(((c.r - a.r) * dx + (c.g - a.g) * dy + (c.b - a.b) * dz) / len2, 0.0f, 1.0f) : 0.0f;
  return Dist(c, {a.r + dx * t, a.g + dy * t, a.b + dz * t, 1});
}

// Where the object and everything below it shows on screen.
Box ScreenBox(const Camera& cam, SceneObject& root) {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (MeshRenderer* r : root.GetComponentsInChildren<MeshRenderer>()) {
    Vec3 lo, hi;
    r->WorldBounds(lo, hi);
    for (int i = 0; i < 8; ++i) {
      Vec3 p = cam.ToScreen({(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z});
      x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
  }
  return {int(std::floor(x0)), int(std::floor(y0)), int(std::ceil(x1)), int(std::ceil(y1))};
}

Box Around(const Camera& cam, Vec3 world, int half) {
  Vec3 p = cam.ToScreen(world);
  return {int(p.x) - half, int(p.y) - half, int(p.x) + half, int(p.y) + half};
}

TEST(RenderSmokeTest, TheSceneLooksLikeItsData) {
  const std::string scene = Param("RR_SMOKE_SCENE", "testtrack"), truckPath = Param("RR_SMOKE_TRUCK", "Truck"),
                    groundPath = Param("RR_SMOKE_GROUND", "Ground");
  std::string labelPath = Param("RR_SMOKE_LABEL", "");
  TestWorld t;
  FrontEndOptions fo;
  fo.window.width = 1280;
  fo.window.height = 720;
  fo.window.vsync = false;
  std::string why;
  auto fe = DesktopFrontEnd::Open(t.world(), fo, why);
  ASSERT_NE(fe, nullptr) << why << " (run with SDL_VIDEODRIVER=offscreen)";
  for (const std::string& p : Split(Param("RR_SMOKE_PREFS", ""))) {
    size_t eq = p.find('='), colon = p.find(':', eq == std::string::npos ? 0 : eq);
    ASSERT_TRUE(eq != std::string::npos && colon != std::string::npos) << "RR_SMOKE_PREFS: " << p;
    std::string key = p.substr(0, eq), kind = p.substr(eq + 1, colon - eq - 1), value = p.substr(colon + 1);
    if (kind == "int") SavedProgress::SetInt(key, std::stoi(value));
    else if (kind == "float") SavedProgress::SetFloat(key, std::stof(value));
    else SavedProgress::SetString(key, value);
  }
  if (int level = std::atoi(Param("RR_SMOKE_LEVEL", "0").c_str()); level > 0) LevelsUiManager::levelNo = level;
  ASSERT_TRUE(t.world().Scenes().LoadNow(scene)) << scene;
  if (std::string click = Param("RR_SMOKE_CLICK", ""); !click.empty()) {
    for (int i = 0; i < 300; ++i) {
      if (SceneObject* o = t.Find(click); o && o->ActiveInHierarchy()) break;
      t.Advance(0.1);
    }
    t.Advance(1.0);
    ASSERT_TRUE(t.Click(click, &why)) << click << ": " << why;
  }
  for (const std::string& path : Split(Param("RR_SMOKE_SHOW", ""))) {
    SceneObject* o = t.Find(path);
    ASSERT_NE(o, nullptr) << "RR_SMOKE_SHOW: " << path;
    o->SetActive(true);
  }
  if (labelPath.empty()) {
    // A clock label like the HUD's, at the top of a screen-space canvas.
    SceneObject* hud = t.Create("SmokeHud");
    hud->AddComponent<Canvas>();
    SceneObject* clock = t.Create("Clock", hud);
    UiRect* r = clock->AddComponent<UiRect>();
    r->anchorMin = r->anchorMax = {0.5f, 1};
    r->pivot = {0.5f, 1};
    r->anchoredPosition = {0, -30};
    r->sizeDelta = {360, 110};
    Text* txt = clock->AddComponent<Text>();
    txt->text = "01:30";
    txt->fontSize = 80;
    txt->bold = true;
    txt->color = {1, 0.92f, 0.02f, 1};
    labelPath = "SmokeHud/Clock";
  }
  t.Advance(3.0);

  SceneObject* truck = nullptr;
  if (!truckPath.empty()) truck = t.Find(truckPath);
  else
    for (VehicleController* v : t.world().FindObjectsOfType<VehicleController>())
      if (v->playerControlled && !truck) truck = &v->Owner();
  SceneObject* ground = t.Find(groundPath);
  SceneObject* label = t.Find(labelPath);
  ASSERT_NE(truck, nullptr) << truckPath;
  ASSERT_NE(ground, nullptr) << groundPath;
  ASSERT_NE(label, nullptr) << labelPath;
  Camera* cam = Camera::Main();
  ASSERT_NE(cam, nullptr);

  // A health bar on a world-space canvas, 2 m wide, 4.5 m above the truck, 60 % full.
  SceneObject* bar = t.Create("SmokeHealthBar");
  Canvas* barCanvas = bar->AddComponent<Canvas>();
  barCanvas->space = CanvasSpace::World;
  bar->AddComponent<UiRect>()->sizeDelta = {200, 24};
  bar->transform.SetLocalScale({0.01f, 0.01f, 0.01f});
  bar->transform.SetPosition(truck->transform.Position() + Vec3{0, 4.5f, 0});
  for (const char* part : {"Back", "Fill"}) {
    SceneObject* p = t.Create(part, bar);
    p->AddComponent<UiRect>()->Stretch();
    Image* img = p->AddComponent<Image>();
    img->color = std::string(part) == "Back" ? Color{0.9f, 0.1f, 0.1f, 1} : Color{0.1f, 0.9f, 0.1f, 1};
    if (std::string(part) == "Fill") img->fillMethod = FillMethod::Horizontal, img->fillAmount = 0.6f;
  }

  Image8 shown, noTruck, noLabel;
  ASSERT_TRUE(fe->Capture(shown, why)) << why;
  Box truckBox = Clamp(ScreenBox(*cam, *truck), shown);
  truck->SetActive(false);
  ASSERT_TRUE(fe->Capture(noTruck, why)) << why;
  truck->SetActive(true);
  label->SetActive(false);
  ASSERT_TRUE(fe->Capture(noLabel, why)) << why;
  label->SetActive(true);

  TempDir tmp;
  std::string out = Param("RR_SMOKE_OUT", tmp.Path().string().c_str());
  std::filesystem::create_directories(out);
  PngFile::Write(out + "/smoke_scene.png", shown, why);
  PngFile::Write(out + "/smoke_no_truck.png", noTruck, why);
  std::printf("pictures: %s/smoke_scene.png, %s/smoke_no_truck.png\n", out.c_str(), out.c_str());

  // 1. The truck: most of its box changes when it goes; little changes outside it (its shadow
  //    falls next to it, so the box is widened for that).
  ASSERT_GT(truckBox.Area(), 2000) << "the truck is not in view";
  int inside = 0, changed = 0, changedNear = 0;
  const int mx = (truckBox.x1 - truckBox.x0) * 3 / 5, my = (truckBox.y1 - truckBox.y0) * 3 / 5;
  Box near{truckBox.x0 - mx, truckBox.y0 - my, truckBox.x1 + mx, truckBox.y1 + my};
  for (int y = 0; y < shown.height; ++y)
    for (int x = 0; x < shown.width; ++x) {
      if (!Differs(shown, noTruck, x, y)) continue;
      ++changed;
      if (truckBox.Contains(x, y)) ++inside;
      if (near.Contains(x, y)) ++changedNear;
    }
  EXPECT_GT(inside, truckBox.Area() / 2) << "the truck's box barely changed";
  EXPECT_GT(changedNear, changed * 9 / 10) << "hiding the truck changed pixels far from it";

  // 1b. The truck is modelled and lit, not one flat fill: its pixels take many shades (paint,
  //     glass, chrome, tyres, lit and shaded sides) with a real spread of brightness.
  std::set<int> shades;
  double sum = 0, sum2 = 0;
  int truckPixels = 0;
  for (int y = truckBox.y0; y < truckBox.y1; ++y)
    for (int x = truckBox.x0; x < truckBox.x1; ++x) {
      if (!Differs(shown, noTruck, x, y)) continue;
      const uint8_t* p = shown.At(x, y);
      shades.insert((p[0] >> 4) << 8 | (p[1] >> 4) << 4 | (p[2] >> 4));
      const double l = 0.3 * p[0] + 0.59 * p[1] + 0.11 * p[2];
      sum += l, sum2 += l * l, ++truckPixels;
    }
  ASSERT_GT(truckPixels, 0);
  const double meanL = sum / truckPixels, spread = std::sqrt(std::max(0.0, sum2 / truckPixels - meanL * meanL));
  EXPECT_GE(shades.size(), 40u) << "the truck is drawn in too few colours";
  EXPECT_GT(spread, 20.0) << "the truck's brightness hardly varies";
  std::printf("truck: %zu shades, brightness spread %.1f\n", shades.size(), spread);

  // 2. The label's rectangle holds text: pixels of its colour that go with it.
  Rect lr = UiRect::ScreenRectOf(*label);
  Box labelBox = Clamp({int(lr.x), int(lr.y), int(lr.xMax()), int(lr.yMax())}, shown);
  ASSERT_GT(labelBox.Area(), 0);
  const Color textColor = label->GetComponent<Text>()->color;
  int textPixels = 0, labelChanged = 0;
  for (int y = labelBox.y0; y < labelBox.y1; ++y)
    for (int x = labelBox.x0; x < labelBox.x1; ++x) {
      const uint8_t* p = shown.At(x, y);
      if (Dist({p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1}, textColor) < 0.15f) ++textPixels;
      if (Differs(shown, noLabel, x, y)) ++labelChanged;
    }
  EXPECT_GT(textPixels, labelBox.Area() / 40) << "no text of the label's colour in its rectangle";
  EXPECT_GT(labelChanged, labelBox.Area() / 20);

  // 3. Sky: boxes between the horizon and the top of the picture, where no UI is drawn, are the
  //    sky's colours (a cloud or a tall prop may cover some of them).
  const SkyColors sky = SceneRenderer::SkyOf(t.world());
  const Transform& ct = cam->GetTransform();
  Vec3 ahead = Normalize(Vec3{ct.Forward().x, 0, ct.Forward().z});
  const float horizonRow = cam->ToScreen(ct.Position() + ahead * 900.0f).y;
  ASSERT_LT(horizonRow, float(shown.height) - 40) << "the camera shows no sky";
  std::vector<Box> ui;
  for (Image* img : t.world().FindObjectsOfType<Image>())
    if (img->color.a > 0.05f) ui.push_back(ToBox(UiRect::ScreenRectOf(img->Owner())));
  for (Text* txt : t.world().FindObjectsOfType<Text>()) ui.push_back(ToBox(UiRect::ScreenRectOf(txt->Owner())));
  int skyOk = 0, skyTried = 0;
  for (float up : {0.5f, 0.75f}) {
    const int row = int(horizonRow + (float(shown.height) - horizonRow) * up);
    for (int i = 1; i < 10; ++i) {
      const int x = shown.width * i / 10;
      const Box b{x - 12, row - 12, x + 12, row + 12};
      if (std::any_of(ui.begin(), ui.end(), [&](const Box& u) { return Overlap(u, b); })) continue;
      ++skyTried;
      Color c = Mean(shown, b);
      if (DistToSegment(c, sky.horizon, sky.zenith) < 0.12f) ++skyOk;
      else
        std::printf("sky sample at %d,%d: %.3f %.3f %.3f, sky from %.3f %.3f %.3f to %.3f %.3f %.3f\n", x, row, c.r,
                    c.g, c.b, sky.horizon.r, sky.horizon.g, sky.horizon.b, sky.zenith.r, sky.zenith.g, sky.zenith.b);
    }
  }
  ASSERT_GE(skyTried, 4) << "the UI covers the sky";
  EXPECT_GE(skyOk * 3, skyTried * 2) << skyOk << " of " << skyTried << " sky samples are the sky's colours";

  // 5. The health bar: green where it is full, red beyond, where the bar stands in the world.
  Vec3 barAt = bar->transform.Position();
  Color full = Mean(shown, Around(*cam, barAt + Vec3{-0.5f, 0, 0}, 2)),
        empty = Mean(shown, Around(*cam, barAt + Vec3{0.6f, 0, 0}, 2));
  EXPECT_GT(full.g, full.r + 0.4f) << "the bar's filled part is not green";
  EXPECT_GT(empty.r, empty.g + 0.4f) << "the bar's empty part is not red";

  // 4. Ground: a patch beside the truck, left or right of it (a prop may stand on one side),
  //    has the hue of the ground's material.
  Vec3 lo, hi;
  MeshRenderer* gr = ground->GetComponentInChildren<MeshRenderer>();
  ASSERT_NE(gr, nullptr);
  gr->WorldBounds(lo, hi);
  Vec3 tp = truck->transform.Position();
  const Color m = gr->ShownMaterial()->GetColor("_Color");
  auto chroma = [](Color c) {
    float s = c.r + c.g + c.b + 1e-6f;
    return Color{c.r / s, c.g / s, c.b / s, 1};
  };
  int groundOk = 0;
  for (float side : {-1.0f, 1.0f}) {
    Box gb = Around(*cam, Vec3{tp.x, hi.y, tp.z} + ct.Right() * (7.0f * side), 15);
    ASSERT_FALSE(truckBox.Contains((gb.x0 + gb.x1) / 2, (gb.y0 + gb.y1) / 2));
    Color g = Mean(shown, gb);
    float bright = (g.r + g.g + g.b) / (m.r + m.g + m.b);
    if (Dist(chroma(g), chroma(m)) < 0.05f && bright > 0.5f && bright < 1.8f) ++groundOk;
    else std::printf("ground sample %.3f %.3f %.3f, material %.3f %.3f %.3f\n", g.r, g.g, g.b, m.r, m.g, m.b);
  }
  EXPECT_GE(groundOk, 1) << "the ground beside the truck is not the ground's colour";
}

}  // namespace
}  // namespace rr::test
