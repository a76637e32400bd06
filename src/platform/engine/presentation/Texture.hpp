// A texture authored as a data file and made procedurally: a solid colour, a checker board,
// stripes, a vertical gradient or value noise between two colours, or a disc (a coin, a dot:
// colorA with a rim of colorB `1/cells` of the radius wide, clear outside), or bands of the
// colours of `bands` (equal widths; stacked from the top, or side by side from the left when
// `vertical`; colorA when there are none), at a given size. `file`
// may name an image in the assets folder that the renderer draws instead; a model's texture
// carries its decoded picture in `image` (RGBA, width * height * 4 bytes). Pixel rows count
// from the bottom. The same data always gives the same pixels.
#pragma once

#include "platform/engine/core/Math.hpp"
#include "platform/engine/core/TypeRegistry.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace rr {

enum class TexturePattern { Solid, Checker, Stripes, Gradient, Noise, Disc, Bands };
void ReflectEnum(EnumBuilder<TexturePattern>& e);

class Texture : public DataAsset {
 public:
  int width = 64;
  int height = 64;
  TexturePattern pattern = TexturePattern::Solid;
  Color colorA = Color::White();
  Color colorB = Color::Black();
  int cells = 8;  // checker squares or stripes across the width
  int seed = 1;   // for noise
  std::vector<Color> bands;
  bool vertical = false;
  std::string file;
  std::vector<uint8_t> image;  // decoded pixels, when not empty (not authored as data)

  Color Pixel(int x, int y) const;
  // RGBA, 8 bits a channel, width * height * 4 bytes.
  std::vector<uint8_t> Pixels() const;
  // Its file name without folder and extension, for messages.
  std::string Name() const;

  static std::shared_ptr<Texture> MakeSolid(Color c, int size = 4);

  static void Reflect(RecordBuilder<Texture>& r);
};

}  // namespace rr
