// The renderer's own pictures, made in code once and cached as GL textures: they give plain
// coloured surfaces a texture without any image files.
//   Ground   tiling colour multipliers for terrain: patches of lusher and drier ground, fine
//            grain, pebbles and faint wheel ruts; the surface's colour times 2 x the texel.
//   Detail   tiling fine grain for every other lit surface (texel around 0.5 = no change).
//   Stripes  diagonal warning stripes for ramps (texel 0.5 / 0.42 alternating, soft edges).
//   Particle a soft round spot: white, alpha falling off from the centre.
//   Clouds   tiling soft noise for the sky's cloud layer (grey levels).
// Every picture is square, RGBA, 8 bits a channel, rows from the bottom, the same bytes on
// every run (tests compare them).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rr {

struct Image8 {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4
  const uint8_t* At(int x, int y) const { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
};

class ProceduralTextures {
 public:
  static Image8 Ground(int size = 512);
  static Image8 Detail(int size = 256);
  static Image8 Stripes(int size = 128);
  static Image8 Particle(int size = 64);
  static Image8 Clouds(int size = 256);
  // Tileable value noise in 0..1 with `octaves` halving octaves, `cells` lattice cells across.
  static float TileNoise(float u, float v, int cells, int octaves, uint32_t seed);
};

}  // namespace rr
