// Free roam drawn on an offscreen GL context in one pose, under the day sky and under rain: the
// rain's sky is greyer, its streaks are drawn, and the pictures are kept when RR_SMOKE_OUT is set.
#include "core/SavedProgress.hpp"
#include "platform/engine/scene/SceneManager.hpp"
#include "platform/render/DesktopFrontEnd.hpp"
#include "platform/render/PngFile.hpp"
#include "platform/render/SceneRenderer.hpp"
#include "support/TestWorld.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace rr::test {
namespace {

struct Shot {
  Image8 image;
  int particles = 0;
};

// The town's start 4 s after the objectives close (the rain is on from 2.3 s after the start).
Shot Draw(const char* weather) {
  Shot shot;
  TestWorld t;
  FrontEndOptions fo;
  fo.window.width = 960;
  fo.window.height = 540;
  fo.window.vsync = false;
  std::string why;
  auto fe = DesktopFrontEnd::Open(t.world(), fo, why);
  EXPECT_NE(fe, nullptr) << why << " (run with SDL_VIDEODRIVER=offscreen)";
  if (!fe) return shot;
  SavedProgress::SetString("modeSelected", "open world");
  SavedProgress::SetString("weather_Selected", weather);
  EXPECT_TRUE(t.world().Scenes().LoadNow("gameplay"));
  const char* start = "Canvas/ObjectivesPanel/Window/StartButton";
  for (int i = 0; i < 100; ++i) {
    if (SceneObject* o = t.Find(start); o && o->ActiveInHierarchy()) break;
    t.Advance(0.1);
  }
  t.Advance(1);
  EXPECT_TRUE(t.Click(start, &why)) << why;
  t.Advance(4);
  EXPECT_TRUE(fe->Capture(shot.image, why)) << why;
  shot.particles = fe->Scene().Stats().particles;
  if (const char* out = std::getenv("RR_SMOKE_OUT"))
    PngFile::Write(std::string(out) + "/weather_" + weather + ".png", shot.image, why);
  return shot;
}

// Mean colourfulness (largest channel less the smallest, 0..255) of the picture's top band,
// where the sky is.
double SkyColourfulness(const Image8& img) {
  double sum = 0;
  int n = 0;
  for (int y = img.height * 88 / 100; y < img.height * 97 / 100; ++y)
    for (int x = img.width * 35 / 100; x < img.width * 65 / 100; ++x) {
      const auto* p = img.At(x, y);
      sum += std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]});
      ++n;
    }
  return n ? sum / n : 0;
}

TEST(WeatherRenderTest, RainGreysTheSkyAndDrawsItsStreaks) {
  const Shot day = Draw("day");
  const Shot rain = Draw("raining");
  ASSERT_GT(day.image.width, 0);
  ASSERT_GT(rain.image.width, 0);
  const double dayColour = SkyColourfulness(day.image), rainColour = SkyColourfulness(rain.image);
  EXPECT_LT(rainColour, dayColour * 0.6) << "day " << dayColour << ", rain " << rainColour;
  EXPECT_GT(rain.particles, 0);
}

}  // namespace
}  // namespace rr::test
