// What the scene renderer draws on small scenes of the test's own: placed copies of a mesh are
// drawn where they stand and left out behind the camera, a sunlit face does not shadow itself
// (no darkening, no stripes) while a box still shadows the ground beside it, and a
// level's atmosphere colours the sky.
#include "platform/engine/presentation/Atmosphere.hpp"
#include "platform/engine/presentation/Camera.hpp"
#include "platform/engine/presentation/MeshInstances.hpp"
#include "platform/render/DesktopFrontEnd.hpp"
#include "support/TestWorld.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace rr::test {
namespace {

class SceneLookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FrontEndOptions fo;
    fo.window.width = 480;
    fo.window.height = 270;
    fo.window.vsync = false;
    std::string why;
    fe = DesktopFrontEnd::Open(t.world(), fo, why);
    ASSERT_NE(fe, nullptr) << why << " (run with SDL_VIDEODRIVER=offscreen)";
  }
  Image8 Picture() {
    Image8 img;
    std::string why;
    EXPECT_TRUE(fe->Capture(img, why)) << why;
    return img;
  }
  // Mean brightness (0..255) of a pixel box; rows counted from the bottom, as the picture's.
  static float Brightness(const Image8& img, int x0, int y0, int x1, int y1) {
    double sum = 0;
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const uint8_t* p = img.At(x, y);
        sum += (p[0] + p[1] + p[2]) / 3.0;
        ++n;
      }
    return n ? float(sum / n) : 0;
  }
  // Pixels from the bottom-left corner, as the picture's.
  static Vec2 OnScreen(Vec3 p) {
    const Vec3 s = Camera::Main()->ToScreen(p);
    return {s.x, s.y};
  }

  TestWorld t{TestWorldOptions{.realAssets = false}};
  std::unique_ptr<DesktopFrontEnd> fe;
};

TEST_F(SceneLookTest, PlacedCopiesAreDrawnInViewAndLeftOutBehind) {
  t.WriteAsset("materials/red.json", R"({ "type": "Material", "fields": { "shader": "unlit",
      "colors": [ { "name": "_Color", "value": "#ff0000" } ] } })");
  ASSERT_TRUE(t.LoadScene(R"({ "objects": [
      { "name": "Eye", "transform": { "position": [0, 2, -10] }, "components": [ { "type": "Camera" } ] },
      { "name": "Posts", "components": [ { "type": "MeshInstances", "fields": {
          "material": { "asset": "materials/red.json" }, "castShadows": false,
          "placements": [ { "position": [-3, 2, 0] }, { "position": [3, 2, 0], "tint": "#00ff00" },
                          { "position": [0, 2, -30] }, { "position": [0, 2, 200] } ] } } ] } ] })"));
  auto* posts = t.Find("Posts")->GetComponent<MeshInstances>();
  posts->drawDistance = 100;
  t.Step();
  for (int level : {0, 2}) {
    SCOPED_TRACE(level);
    fe->Scene().SetQualityLevel(level);
    const Image8 img = Picture();
    // Two in view, one behind the camera, one beyond the draw distance.
    EXPECT_EQ(fe->Scene().Stats().instances, 2);
    EXPECT_EQ(fe->Scene().Stats().culled, 2);
    const Vec2 left = OnScreen({-3, 2, 0}), right = OnScreen({3, 2, 0});
    const uint8_t* l = img.At(int(left.x), int(left.y));
    const uint8_t* r = img.At(int(right.x), int(right.y));
    EXPECT_GT(l[0], 200);
    EXPECT_LT(l[1], 60);
    // The tint multiplies the material's colour: red times green is black.
    EXPECT_LT(r[0] + r[1] + r[2], 60);
  }
}

TEST_F(SceneLookTest, ASunlitFaceDoesNotShadowItselfAndBoxesStillCastShadows) {
  // A long wall facing the camera, which the sun (20 degrees up, from +X) meets at about 70
  // degrees from its normal, and a box on the ground.
  ASSERT_TRUE(t.LoadScene(R"({ "objects": [
      { "name": "Eye", "transform": { "position": [0, 4, -14], "euler": [10, 0, 0] }, "components": [ { "type": "Camera" } ] },
      { "name": "Air", "components": [ { "type": "Atmosphere", "fields": { "sunElevation": 20, "sunHeading": 110, "fogDensity": 0 } } ] },
      { "name": "Ground", "transform": { "scale": [60, 1, 60] }, "components": [ { "type": "MeshRenderer", "fields": { "shape": "Plane" } } ] },
      { "name": "Wall", "transform": { "position": [0, 3, 6], "scale": [16, 6, 1] }, "components": [ { "type": "MeshRenderer" } ] },
      { "name": "Box", "transform": { "position": [0, 1, -2], "scale": [2, 2, 2] }, "components": [ { "type": "MeshRenderer" } ] } ] })"));
  t.Step();
  const Vec2 a = OnScreen({-6, 5, 5.5f}), b = OnScreen({6, 3.6f, 5.5f});
  const int x0 = int(a.x), x1 = int(b.x), y0 = int(std::min(a.y, b.y)), y1 = int(std::max(a.y, b.y));
  ASSERT_GT(x1 - x0, 20);
  ASSERT_GT(y1 - y0, 6);
  const Vec2 shade = OnScreen({-3.5f, 0, -2}), open = OnScreen({4, 0, -2});
  for (int level : {1, 2}) {
    SCOPED_TRACE(level);
    fe->Scene().SetQualityLevel(level);
    fe->Scene().shadows = false;
    const Image8 plain = Picture();
    fe->Scene().shadows = true;
    const Image8 img = Picture();
    ASSERT_GT(fe->Scene().Stats().shadowMapSize, 0);
    // Nothing stands between the wall's face and the sun: shadows must leave it as it was, row by
    // row (self-shadowing shows as a darker face or as stripes).
    float worst = 0;
    for (int y = y0; y < y1; ++y)
      worst = std::max(worst, std::fabs(Brightness(img, x0, y, x1, y + 1) - Brightness(plain, x0, y, x1, y + 1)));
    EXPECT_LT(worst, 3.0f) << "a row of the sunlit face changed by " << worst;
    // The box's shadow falls away from the sun, along -X.
    const float inShadow = Brightness(img, int(shade.x) - 3, int(shade.y) - 2, int(shade.x) + 3, int(shade.y) + 2);
    const float inSun = Brightness(img, int(open.x) - 3, int(open.y) - 2, int(open.x) + 3, int(open.y) + 2);
    EXPECT_LT(inShadow, inSun * 0.8f);
  }
}

TEST_F(SceneLookTest, TheAtmosphereColoursTheSky) {
  ASSERT_TRUE(t.LoadScene(R"({ "objects": [
      { "name": "Eye", "transform": { "euler": [-30, 0, 0] }, "components": [ { "type": "Camera" } ] },
      { "name": "Air", "components": [ { "type": "Atmosphere", "fields": {
          "skyColor": "#c04020", "horizonColor": "#e0a060", "cloudCover": 0, "sunElevation": -20 } } ] } ] })"));
  t.Step();
  const SkyColors sky = SceneRenderer::SkyOf(t.world());
  EXPECT_EQ(sky.zenith, Color(0xc0 / 255.0f, 0x40 / 255.0f, 0x20 / 255.0f, 1));
  const Image8 img = Picture();
  const uint8_t* top = img.At(img.width / 2, img.height - 2);
  EXPECT_GT(top[0], top[2] + 80) << int(top[0]) << " " << int(top[2]);
}

}  // namespace
}  // namespace rr::test
