/*
 * Computes the renderer's pictures pixel by pixel from hashed lattice noise and simple formulas.
 * Each generator starts from Blank, samples at pixel centres so that u and v stay inside 0..1, and
 * stores the result through Put. There is no shared state and the seeds are constants, so the
 * result depends only on the size.
 */
#include "platform/render/ProceduralTextures.hpp"

#include "platform/engine/core/Random.hpp"

#include <algorithm>
#include <cmath>

namespace rr {

namespace {

// A repeatable value in 0..1 for one lattice point. The second modulo handles negatives: with
// period 4, x = -1 becomes 3 and x = 4 becomes 0. Only 24 bits of the hash are kept, which a float
// holds exactly.
float Lattice(int x, int y, int period, uint32_t seed) {
  // Wrapping the lattice makes the noise tile.
  x = ((x % period) + period) % period;
  y = ((y % period) + period) % period;
  return float(MixBits(uint32_t(x) * 73856093U ^ MixBits(uint32_t(y) * 19349663U ^ seed * 83492791U)) & 0xffffff) /
         float(0xffffff);
}

// The slope is zero at 0 and 1, so neighbouring noise cells meet without a crease.
float Smooth(float t) { return t * t * (3 - 2 * t); }

// Clamped first, since a larger number would wrap in 8 bits; 0.5 becomes 128.
uint8_t Byte(float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// Sizes below 1 give a single pixel.
Image8 Blank(int size) {
  Image8 img;
  img.width = img.height = std::max(1, size);
  img.rgba.assign(size_t(img.width) * size_t(img.height) * 4, 255);
  return img;
}

void Put(Image8& img, int x, int y, float r, float g, float b, float a = 1) {
  uint8_t* p = &img.rgba[(size_t(y) * size_t(img.width) + size_t(x)) * 4];
  p[0] = Byte(r), p[1] = Byte(g), p[2] = Byte(b), p[3] = Byte(a);
}

}  // namespace

// Blends the four lattice points around the sample, octave by octave. From 3 cells, four octaves
// use 3, 6, 12 and 24 cells with weights 1, 0.5, 0.25 and 0.125; dividing by their sum, 1.875,
// keeps the result in 0..1. Needs cells and octaves of at least 1, or it would divide by zero.
float ProceduralTextures::TileNoise(float u, float v, int cells, int octaves, uint32_t seed) {
  float sum = 0, amp = 1, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    int n = cells << o;
    float gx = u * float(n), gy = v * float(n);
    int x0 = int(std::floor(gx)), y0 = int(std::floor(gy));
    float fx = Smooth(gx - float(x0)), fy = Smooth(gy - float(y0));
    uint32_t s = seed + uint32_t(o) * 1013U;
    float a = Lattice(x0, y0, n, s) + (Lattice(x0 + 1, y0, n, s) - Lattice(x0, y0, n, s)) * fx;
    float b = Lattice(x0, y0 + 1, n, s) + (Lattice(x0 + 1, y0 + 1, n, s) - Lattice(x0, y0 + 1, n, s)) * fx;
    sum += amp * (a + (b - a) * fy);
    norm += amp;
    amp *= 0.5f;
  }
  return sum / norm;
}

Image8 ProceduralTextures::Ground(int size) {
  Image8 img = Blank(size);
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      float u = (float(x) + 0.5f) / float(img.width), v = (float(y) + 0.5f) / float(img.height);
      float patches = TileNoise(u, v, 3, 4, 11);
      float grain = TileNoise(u, v, 64, 2, 23);
      float pebbles = TileNoise(u, v, 40, 1, 37);
      // Multipliers around 1: lush patches greener, dry ones browner.
      float lush = std::clamp((patches - 0.35f) * 2.2f, 0.0f, 1.0f);
      // As lush goes from 0 to 1, red falls from 1.08 to 0.92 and green rises from 0.98 to 1.06.
      float r = 1.08f - 0.16f * lush, g = 0.98f + 0.08f * lush, b = 0.92f - 0.02f * lush;
      float shade = 0.86f + 0.28f * grain;
      if (pebbles > 0.82f) shade *= 1.12f;  // light grit
      if (pebbles < 0.12f) shade *= 0.85f;  // dark pits
      // Two faint ruts along v, as if trucks had driven here.
      float ru = std::fabs(std::fmod(u * 2.0f, 1.0f) - 0.5f);
      // The darkening peaks where ru is 0.18, at u = 0.16, 0.34, 0.66 and 0.84, so a tile holds
      // two pairs of ruts. The noise below varies their strength between half and full.
      float rut = std::exp(-std::pow((ru - 0.18f) / 0.03f, 2.0f));
      shade *= 1.0f - 0.10f * rut * (0.5f + 0.5f * TileNoise(u, v, 8, 2, 41));
      // Halved because 0.5 is the neutral texel, which leaves room for multipliers above 1.
      Put(img, x, y, 0.5f * r * shade, 0.5f * g * shade, 0.5f * b * shade);
    }
  return img;
}

Image8 ProceduralTextures::Detail(int size) {
  Image8 img = Blank(size);
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      float u = (float(x) + 0.5f) / float(img.width), v = (float(y) + 0.5f) / float(img.height);
      float n = 0.5f * TileNoise(u, v, 4, 3, 5) + 0.5f * TileNoise(u, v, 48, 2, 9);
      // Runs from 0.465 to 0.535, and n = 0.5 gives exactly the neutral 0.5.
      float s = 0.5f * (0.93f + 0.14f * n);
      Put(img, x, y, s, s, s);
    }
  return img;
}

Image8 ProceduralTextures::Stripes(int size) {
  Image8 img = Blank(size);
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      float u = (float(x) + 0.5f) / float(img.width), v = (float(y) + 0.5f) / float(img.height);
      // Four whole cycles along each axis make the stripes meet at the tile's edges.
      float t = std::fmod(u * 4 + v * 4, 1.0f);
      // At t = 0.5 this clamps to -1, giving 0.42, and at t = 0 to 1, giving 0.5. The ramp between
      // them is 0.05 wide in t.
      float edge = std::clamp((std::fabs(t - 0.5f) - 0.23f) * 40.0f, -1.0f, 1.0f);  // soft band edges
      float s = 0.46f + 0.04f * edge;
      Put(img, x, y, s, s, s);
    }
  return img;
}

Image8 ProceduralTextures::Particle(int size) {
  Image8 img = Blank(size);
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      float dx = (float(x) + 0.5f) / float(img.width) * 2 - 1, dy = (float(y) + 0.5f) / float(img.height) * 2 - 1;
      float d = std::sqrt(dx * dx + dy * dy);
      // The corners lie farther than 1 from the centre, so the clamp leaves them fully
      // transparent.
      float a = std::clamp(1 - d, 0.0f, 1.0f);
      Put(img, x, y, 1, 1, 1, a * a * (3 - 2 * a));
    }
  return img;
}

Image8 ProceduralTextures::Clouds(int size) {
  Image8 img = Blank(size);
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      float u = (float(x) + 0.5f) / float(img.width), v = (float(y) + 0.5f) / float(img.height);
      // Five octaves from 4 cells reach 64 cells, four pixels each at the default size.
      float n = TileNoise(u, v, 4, 5, 71);
      Put(img, x, y, n, n, n);
    }
  return img;
}

}  // namespace rr
