// Writes RGBA pictures as PNG files through stb_image_write (from Debian's libstb).
#pragma once

#include "platform/render/ProceduralTextures.hpp"

#include <string>

namespace rr {

class PngFile {
 public:
  // Rows of `image` count from the bottom (as GL reads them); the file is upright. False with
  // the reason when the file cannot be written.
  static bool Write(const std::string& path, const Image8& image, std::string& why);
  // Reads a PNG back (rows from the bottom), for tests and tools.
  static bool Read(const std::string& path, Image8& image, std::string& why);
};

}  // namespace rr
