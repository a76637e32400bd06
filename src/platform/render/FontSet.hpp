// The fonts of the game's UI and of the inspector, from Debian's DejaVu fonts
// (/usr/share/fonts/truetype/dejavu/), rasterised once into one Dear ImGui font atlas and
// uploaded as one texture. Game text is drawn from 64-pixel glyphs scaled to its size (the
// atlas has mipmaps, so small text stays smooth); the inspector uses a 15-pixel face.
// The atlas also carries the white pixel that plain rectangles are drawn with.
#pragma once

#include <memory>
#include <string>

struct ImFont;
struct ImFontAtlas;

namespace rr {

class TextureCache;

class FontSet {
 public:
  FontSet();
  ~FontSet();
  FontSet(const FontSet&) = delete;
  FontSet& operator=(const FontSet&) = delete;

  // False when a font file is missing or cannot be read.
  bool Load(std::string& why, const std::string& folder = "/usr/share/fonts/truetype/dejavu");
  // Uploads the atlas and sets its texture id (needs a GL context).
  void Upload(TextureCache& textures);

  ImFontAtlas& Atlas() { return *atlas_; }
  ImFont* Regular() const { return regular_; }
  ImFont* Bold() const { return bold_; }
  ImFont* Inspector() const { return inspector_; }
  static constexpr float kGlyphPixels = 64;

 private:
  std::unique_ptr<ImFontAtlas> atlas_;
  ImFont* regular_ = nullptr;
  ImFont* bold_ = nullptr;
  ImFont* inspector_ = nullptr;
};

}  // namespace rr
