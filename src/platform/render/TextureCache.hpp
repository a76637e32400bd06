// GL textures for the engine's Texture assets and the renderer's procedural pictures. Each is
// uploaded once (with mipmaps, repeating) and kept while its asset lives; an asset's `file`
// (an image in the assets folder) is decoded with stb_image instead of its pattern, and an
// image that cannot be read falls back to the pattern with one log line.
#pragma once

#include "platform/render/ProceduralTextures.hpp"

#include <map>
#include <memory>
#include <string>

namespace rr {

class Texture;

enum class BuiltinTexture { White, Ground, Detail, Stripes, Particle, Clouds };

class TextureCache {
 public:
  explicit TextureCache(std::string assetsRoot) : assetsRoot_(std::move(assetsRoot)) {}
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // The GL name of the asset's texture (white for none).
  unsigned Get(const std::shared_ptr<Texture>& texture);
  unsigned Get(BuiltinTexture builtin);
  // Uploads an image as a new texture owned by the cache (e.g. the font atlas).
  unsigned Upload(const Image8& image, bool mipmaps, bool repeat);
  // Drops textures whose assets are gone (called once a frame).
  void Sweep();
  size_t Size() const { return byAsset_.size(); }

 private:
  struct Entry {
    std::weak_ptr<Texture> asset;
    unsigned gl = 0;
  };
  std::string assetsRoot_;
  std::map<const Texture*, Entry> byAsset_;
  std::map<BuiltinTexture, unsigned> builtins_;
  std::vector<unsigned> owned_;
};

}  // namespace rr
