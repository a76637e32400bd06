/*
 * Builds three faces into one ImGui atlas and turns it into a GL texture. Load works without GL
 * and must succeed before Upload, which stores the texture's name as the atlas id that
 * DrawListRenderer later binds.
 */
#include "platform/render/FontSet.hpp"

#include "platform/render/TextureCache.hpp"

#include <imgui.h>

#include <filesystem>

namespace rr {

FontSet::FontSet() : atlas_(std::make_unique<ImFontAtlas>()) {}
FontSet::~FontSet() = default;

bool FontSet::Load(std::string& why, const std::string& folder) {
  const std::string regular = folder + "/DejaVuSans.ttf", bold = folder + "/DejaVuSans-Bold.ttf";
  for (const auto& f : {regular, bold})
    if (!std::filesystem::exists(f)) {
      why = "missing font " + f + " (install fonts-dejavu-core)";
      return false;
    }
  // Clear frees the fonts of an earlier Load, so ImFont pointers taken before it must not be kept.
  atlas_->Clear();
  // The wider gap keeps neighbouring glyphs from bleeding into each other in the smaller mipmap
  // levels.
  atlas_->TexGlyphPadding = 3;
  ImFontConfig game;
  game.OversampleH = 1;
  game.OversampleV = 1;
  game.PixelSnapH = false;
  // Basic Latin, Latin-1, general punctuation (dashes, bullets, ellipsis) and arrows.
  static const ImWchar ranges[] = {0x0020, 0x00FF, 0x2010, 0x2027, 0x2190, 0x21FF, 0x2600, 0x2606, 0};
  // The ranges are first and last pairs ended by 0. ImGui keeps only the pointer, so the array
  // must outlive Build.
  regular_ = atlas_->AddFontFromFileTTF(regular.c_str(), kGlyphPixels, &game, ranges);
  bold_ = atlas_->AddFontFromFileTTF(bold.c_str(), kGlyphPixels, &game, ranges);
  ImFontConfig small;
  small.OversampleH = 2;
  inspector_ = atlas_->AddFontFromFileTTF(regular.c_str(), 15.0f, &small, atlas_->GetGlyphRangesDefault());
  if (!regular_ || !bold_ || !inspector_ || !atlas_->Build()) {
    why = "cannot read the DejaVu fonts in " + folder;
    return false;
  }
  return true;
}

void FontSet::Upload(TextureCache& textures) {
  unsigned char* px = nullptr;
  int w = 0, h = 0;
  atlas_->GetTexDataAsRGBA32(&px, &w, &h);
  Image8 img;
  img.width = w;
  img.height = h;
  // The pixels belong to the atlas, hence the copy, at four bytes each.
  img.rgba.assign(px, px + size_t(w) * size_t(h) * 4);
  unsigned tex = textures.Upload(img, true, false);
  atlas_->SetTexID(reinterpret_cast<ImTextureID>(intptr_t(tex)));
}

}  // namespace rr
