/*
 * Creates GL textures on first request and hands out their names while keeping ownership. Built-in
 * patterns are kept by kind, asset textures by the asset's address together with a weak reference,
 * and uploaded images in a plain list. Sweep frees the textures of assets that have gone; the rest
 * stay until the cache is destroyed. Creation and deletion both need a current GL context.
 */
#include "platform/render/TextureCache.hpp"

#include "platform/engine/core/Log.hpp"
#include "platform/engine/presentation/Texture.hpp"

#include <epoxy/gl.h>
#include <stb_image.h>

#include <filesystem>

namespace rr {

namespace {

// Expects four bytes per pixel without padding between rows. The new texture is left bound to the
// active unit, so callers must rebind whatever they had there.
unsigned MakeTexture(int w, int h, const uint8_t* rgba, bool mipmaps, bool repeat, bool smoothMips = false) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  if (mipmaps) {
    glGenerateMipmap(GL_TEXTURE_2D);
    // Nearest mip level: half the lookups of blending two, and hardly visible on tiling detail.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    smoothMips ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST);
  } else {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  }
  return t;
}

}  // namespace

TextureCache::~TextureCache() {
  for (auto& [k, e] : byAsset_) glDeleteTextures(1, &e.gl);
  for (auto& [k, t] : builtins_) glDeleteTextures(1, &t);
  if (!owned_.empty()) glDeleteTextures(GLsizei(owned_.size()), owned_.data());
}

// Each call makes a new texture, even for the same image, and it lives as long as the cache.
unsigned TextureCache::Upload(const Image8& image, bool mipmaps, bool repeat) {
  // Uploaded pictures (the font atlas) blend mip levels: text shrinks smoothly.
  unsigned t = MakeTexture(image.width, image.height, image.rgba.data(), mipmaps, repeat, true);
  owned_.push_back(t);
  return t;
}

unsigned TextureCache::Get(BuiltinTexture b) {
  auto it = builtins_.find(b);
  if (it != builtins_.end()) return it->second;
  Image8 img;
  switch (b) {
    case BuiltinTexture::White:
      img.width = img.height = 4;
      // 4 x 4 pixels of 4 bytes make 64 bytes, all 255: opaque white.
      img.rgba.assign(64, 255);
      break;
    case BuiltinTexture::Ground: img = ProceduralTextures::Ground(); break;
    case BuiltinTexture::Detail: img = ProceduralTextures::Detail(); break;
    case BuiltinTexture::Stripes: img = ProceduralTextures::Stripes(); break;
    case BuiltinTexture::Particle: img = ProceduralTextures::Particle(); break;
    case BuiltinTexture::Clouds: img = ProceduralTextures::Clouds(); break;
  }
  unsigned t =
      MakeTexture(img.width, img.height, img.rgba.data(), b != BuiltinTexture::Particle, b != BuiltinTexture::Particle);
  builtins_[b] = t;
  return t;
}

// A null asset draws as white. Otherwise a hit returns the first upload without reading the asset
// again, so later changes to its file or pixels do not show.
unsigned TextureCache::Get(const std::shared_ptr<Texture>& tex) {
  if (!tex) return Get(BuiltinTexture::White);
  auto it = byAsset_.find(tex.get());
  // A new asset at the address of a dropped one gets its own upload.
  if (it != byAsset_.end() && !it->second.asset.expired() && it->second.asset.lock() == tex) return it->second.gl;
  // What remains here is an entry whose asset has gone, so its GL texture is freed before the
  // address is used again.
  if (it != byAsset_.end()) {
    glDeleteTextures(1, &it->second.gl);
    byAsset_.erase(it);
  }
  unsigned gl = 0;
  if (!tex->file.empty()) {
    std::filesystem::path p = std::filesystem::path(assetsRoot_) / tex->file;
    int w = 0, h = 0, n = 0;
    stbi_set_flip_vertically_on_load(1);  // rows from the bottom, as GL and Texture count them
    // The final 4 asks for RGBA whatever the file holds, which matches the layout MakeTexture
    // uploads; n receives the file's own channel count and is not used.
    if (uint8_t* data = stbi_load(p.string().c_str(), &w, &h, &n, 4)) {
      gl = MakeTexture(w, h, data, true, true);
      stbi_image_free(data);
    } else {
      Log::Warn("Texture {}: cannot read the image {} ({}); drawing its pattern", tex->Name(), tex->file,
                stbi_failure_reason() ? stbi_failure_reason() : "unknown error");
    }
  }
  // Reached with 0 both when the asset names no file and when its file could not be read, so
  // either way the asset's own pixels are used.
  if (!gl) {
    std::vector<uint8_t> px = tex->Pixels();
    gl = MakeTexture(std::max(1, tex->width), std::max(1, tex->height), px.data(), true, true);
  }
  // The assignment stores a weak reference, so the cache does not keep the asset alive.
  byAsset_[tex.get()] = {tex, gl};
  return gl;
}

// Erasing gives the next valid iterator, so the loop advances by itself only when an entry is
// kept. Until this runs, a dropped asset's texture stays in GL memory unless its address is
// reused.
void TextureCache::Sweep() {
  for (auto it = byAsset_.begin(); it != byAsset_.end();) {
    if (it->second.asset.expired()) {
      glDeleteTextures(1, &it->second.gl);
      it = byAsset_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace rr
