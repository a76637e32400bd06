/*
 * Converts between bottom-up RGBA pictures and upright PNG files with the stb libraries, turning
 * failures into a false result and a reason.
 */
#include "platform/render/PngFile.hpp"

#include <stb_image.h>
#include <stb_image_write.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace rr {

bool PngFile::Write(const std::string& path, const Image8& img, std::string& why) {
  if (img.width <= 0 || img.height <= 0 || img.rgba.size() < size_t(img.width) * size_t(img.height) * 4) {
    why = "empty picture";
    return false;
  }
  std::error_code ec;
  std::filesystem::path p(path);
  // An error here is not reported on its own; a missing directory makes the write below fail.
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
  // Flipped: the file's top row is the picture's top.
  stbi_flip_vertically_on_write(1);
  // Cleared so that the message cannot quote an error left by an earlier call.
  errno = 0;
  int ok = stbi_write_png(path.c_str(), img.width, img.height, 4, img.rgba.data(), img.width * 4);
  // The flip flag is global to stb_image_write, so it is put back for other writers.
  stbi_flip_vertically_on_write(0);
  if (!ok) {
    why = "cannot write " + path + (errno ? std::string(": ") + std::strerror(errno) : std::string());
    return false;
  }
  return true;
}

bool PngFile::Read(const std::string& path, Image8& img, std::string& why) {
  int w = 0, h = 0, n = 0;
  stbi_set_flip_vertically_on_load(1);
  uint8_t* data = stbi_load(path.c_str(), &w, &h, &n, 4);
  if (!data) {
    why = "cannot read " + path + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "unknown error");
    return false;
  }
  img.width = w;
  img.height = h;
  // Four channels were requested, so this size holds whatever n the file had.
  img.rgba.assign(data, data + size_t(w) * size_t(h) * 4);
  stbi_image_free(data);
  return true;
}

}  // namespace rr
