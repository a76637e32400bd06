/*
 * Computes a texture's pixels from its pattern fields. Pixels() hands back the decoded image when
 * there is one of the right size, and otherwise calls Pixel() for each position and packs the
 * colours into bytes. Pixel() depends on nothing but the fields and the position, with Lattice()
 * supplying repeatable values for noise.
 */
#include "platform/engine/presentation/Texture.hpp"

#include "platform/engine/core/Random.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace rr {

void ReflectEnum(EnumBuilder<TexturePattern>& e) {
  e.Value("Solid", TexturePattern::Solid)
      .Value("Checker", TexturePattern::Checker)
      .Value("Stripes", TexturePattern::Stripes)
      .Value("Gradient", TexturePattern::Gradient)
      .Value("Noise", TexturePattern::Noise)
      .Value("Disc", TexturePattern::Disc)
      .Value("Bands", TexturePattern::Bands);
}

namespace {

// Hashes a grid point to a value from 0 to 1, both included. The low 24 bits are used because a
// float holds every integer of that size exactly.
float Lattice(int x, int y, int seed) {
  uint32_t h = MixBits(uint32_t(x) * 73856093U ^ MixBits(uint32_t(y) * 19349663U ^ uint32_t(seed) * 83492791U));
  return float(h & 0xffffff) / float(0xffffff);
}

}  // namespace

Color Texture::Pixel(int x, int y) const {
  int w = std::max(1, width), h = std::max(1, height), n = std::max(1, cells);
  // Samples at pixel centres, so u and v stay strictly between 0 and 1 for positions inside the
  // texture.
  float u = (float(x) + 0.5f) / float(w), v = (float(y) + 0.5f) / float(h);
  switch (pattern) {
    case TexturePattern::Solid: return colorA;
    case TexturePattern::Checker: {
      // Rows are scaled by h / w to keep the squares square: 8 cells on a 64 by 128 texture give 8
      // columns and 16 rows.
      int cx = int(u * float(n)), cy = int(v * float(n) * float(h) / float(w));
      return ((cx + cy) % 2 == 0) ? colorA : colorB;
    }
    case TexturePattern::Stripes: return (int(u * float(n)) % 2 == 0) ? colorA : colorB;
    case TexturePattern::Gradient: return Lerp(colorA, colorB, v);
    case TexturePattern::Noise: {
      // Value noise on a grid of `cells` across, smoothly blended.
      float gx = u * float(n), gy = v * float(n);
      int x0 = int(std::floor(gx)), y0 = int(std::floor(gy));
      float fx = gx - float(x0), fy = gy - float(y0);
      // Smoothstep flattens the blend at both ends of a cell, so that no creases show along the
      // grid lines.
      fx = fx * fx * (3 - 2 * fx);
      fy = fy * fy * (3 - 2 * fy);
      float a = Lerp(Lattice(x0, y0, seed), Lattice(x0 + 1, y0, seed), fx);
      float b = Lerp(Lattice(x0, y0 + 1, seed), Lattice(x0 + 1, y0 + 1, seed), fx);
      return Lerp(colorA, colorB, Lerp(a, b, fy));
    }
    case TexturePattern::Disc: {
      // Distance from the centre in pixels of the shorter side; the edge fades over one pixel.
      const float half = 0.5f * float(std::min(w, h));
      const float d = std::hypot(float(x) + 0.5f - 0.5f * float(w), float(y) + 0.5f - 0.5f * float(h));
      // With 64 by 64 pixels and 8 cells, half is 32: colorA reaches to 28 pixels from the centre
      // and the rim takes the last 4. A single cell leaves no room for colorA.
      Color c = d < half * (1.0f - 1.0f / float(n)) ? colorA : colorB;
      // For half = 32 the alpha factor is 1 up to 31.5 pixels, 0.5 at 32 and 0 from 32.5 on.
      c.a *= Clamp01(half - d + 0.5f);
      return c;
    }
    case TexturePattern::Bands: {
      if (bands.empty()) return colorA;
      const float t = vertical ? u : 1.0f - v;  // rows count from the bottom; bands from the top
      // The min keeps the index on the last band should t reach 1.
      const size_t i = std::min(bands.size() - 1, size_t(t * float(bands.size())));
      return bands[i];
    }
  }
  return colorA;
}

std::vector<uint8_t> Texture::Pixels() const {
  int w = std::max(1, width), h = std::max(1, height);
  // An image whose size does not match width * height * 4 is passed over and the pattern is drawn
  // instead.
  if (!image.empty() && image.size() == size_t(w) * size_t(h) * 4) return image;
  std::vector<uint8_t> out(size_t(w) * size_t(h) * 4);
  auto byte = [](float c) { return uint8_t(std::lround(Clamp01(c) * 255.0f)); };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      Color c = Pixel(x, y);
      uint8_t* p = &out[(size_t(y) * size_t(w) + size_t(x)) * 4];
      p[0] = byte(c.r), p[1] = byte(c.g), p[2] = byte(c.b), p[3] = byte(c.a);
    }
  return out;
}

std::string Texture::Name() const { return std::filesystem::path(AssetPath()).stem().string(); }

std::shared_ptr<Texture> Texture::MakeSolid(Color c, int size) {
  auto t = std::make_shared<Texture>();
  t->width = t->height = size;
  t->colorA = c;
  return t;
}

void Texture::Reflect(RecordBuilder<Texture>& r) {
  r.Field("width", &Texture::width)
      .Field("height", &Texture::height)
      .Field("pattern", &Texture::pattern)
      .Field("colorA", &Texture::colorA)
      .Field("colorB", &Texture::colorB)
      .Field("cells", &Texture::cells)
      .Field("seed", &Texture::seed)
      .Field("bands", &Texture::bands)
      .Field("vertical", &Texture::vertical)
      .Field("file", &Texture::file);
}

}  // namespace rr
