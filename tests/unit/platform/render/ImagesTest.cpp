// The renderer's procedural pictures (the same bytes every run, seamless when tiled, the
// ground and detail textures centred on "no change") and PNG files (upright on disk, read back
// as written, failures reported with the reason).
#include "platform/render/PngFile.hpp"
#include "platform/render/ProceduralTextures.hpp"
#include "support/TempDir.hpp"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <cmath>
#include <fstream>

namespace rr::test {
namespace {

// Mean absolute step between neighbouring texels across the wrap, against inside the picture.
double WrapStep(const Image8& img, bool horizontal) {
  double across = 0, inside = 0;
  for (int i = 0; i < (horizontal ? img.height : img.width); ++i) {
    const uint8_t* a = horizontal ? img.At(img.width - 1, i) : img.At(i, img.height - 1);
    const uint8_t* b = horizontal ? img.At(0, i) : img.At(i, 0);
    const uint8_t* c = horizontal ? img.At(img.width / 2, i) : img.At(i, img.height / 2);
    const uint8_t* d = horizontal ? img.At(img.width / 2 + 1, i) : img.At(i, img.height / 2 + 1);
    across += std::abs(int(a[1]) - int(b[1]));
    inside += std::abs(int(c[1]) - int(d[1]));
  }
  return across / (inside + 1e-9);
}

TEST(ImagesTest, ProceduralTexturesRepeatExactlyAndTileSeamlessly) {
  struct Case {
    const char* name;
    Image8 (*make)(int);
    int size;
    bool tiles;
  };
  const Case cases[] = {{"ground", ProceduralTextures::Ground, 128, true},
                        {"detail", ProceduralTextures::Detail, 128, true},
                        {"clouds", ProceduralTextures::Clouds, 64, true},
                        {"stripes", ProceduralTextures::Stripes, 64, true},
                        {"particle", ProceduralTextures::Particle, 32, false}};
  for (const Case& c : cases) {
    Image8 a = c.make(c.size), b = c.make(c.size);
    ASSERT_EQ(a.rgba.size(), size_t(c.size) * size_t(c.size) * 4) << c.name;
    EXPECT_EQ(a.rgba, b.rgba) << c.name;
    if (c.tiles) {
      // Crossing the edge is no rougher than a step inside (a seam would be many times rougher).
      EXPECT_LT(WrapStep(a, true), 3.0) << c.name;
      EXPECT_LT(WrapStep(a, false), 3.0) << c.name;
    }
  }
}

TEST(ImagesTest, MultiplierTexturesAverageToNoChange) {
  // The shader doubles these texels: an average near 128 leaves the surface's own colour.
  for (Image8 img : {ProceduralTextures::Ground(128), ProceduralTextures::Detail(128)}) {
    double sum = 0;
    for (size_t i = 0; i < img.rgba.size(); i += 4) sum += img.rgba[i + 1];
    EXPECT_NEAR(sum / double(img.rgba.size() / 4), 128.0, 14.0);
  }
  Image8 p = ProceduralTextures::Particle(32);
  EXPECT_GT(p.At(16, 16)[3], 240);
  EXPECT_EQ(p.At(0, 0)[3], 0);
}

TEST(ImagesTest, PngRoundTripKeepsRowsFromTheBottom) {
  TempDir dir;
  Image8 img;
  img.width = 3;
  img.height = 2;
  img.rgba = {255, 0, 0, 255, 0,   255, 0,  255, 0, 0, 255, 255,   // bottom row
              9,   9, 9, 255, 200, 100, 50, 255, 1, 2, 3,   255};  // top row
  std::string why;
  std::string path = (dir.Path() / "sub" / "a.png").string();
  ASSERT_TRUE(PngFile::Write(path, img, why)) << why;
  Image8 back;
  ASSERT_TRUE(PngFile::Read(path, back, why)) << why;
  EXPECT_EQ(back.width, 3);
  EXPECT_EQ(back.height, 2);
  EXPECT_EQ(back.rgba, img.rgba);
  // Read as any image viewer does (top row first), the first pixel is the top-left one.
  stbi_set_flip_vertically_on_load(0);
  int w = 0, h = 0, n = 0;
  unsigned char* raw = stbi_load(path.c_str(), &w, &h, &n, 4);
  ASSERT_NE(raw, nullptr);
  EXPECT_EQ(raw[0], 9);
  EXPECT_EQ(raw[12 + 0], 255);  // second row, first pixel: red
  stbi_image_free(raw);
}

TEST(ImagesTest, PngFailuresSayWhy) {
  TempDir dir;
  std::ofstream(dir.Path() / "file") << "x";
  Image8 img;
  img.width = img.height = 1;
  img.rgba = {1, 2, 3, 255};
  std::string why;
  EXPECT_FALSE(PngFile::Write((dir.Path() / "file" / "a.png").string(), img, why));
  EXPECT_NE(why.find("cannot write"), std::string::npos) << why;
  EXPECT_FALSE(PngFile::Write((dir.Path() / "b.png").string(), Image8{}, why));
  EXPECT_FALSE(PngFile::Read((dir.Path() / "missing.png").string(), img, why));
  EXPECT_NE(why.find("missing.png"), std::string::npos);
}

}  // namespace
}  // namespace rr::test
