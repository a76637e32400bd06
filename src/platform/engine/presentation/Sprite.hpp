// A picture for UI images: a texture (a plain white square when it has none), authored as a
// data file. Sprites are compared by identity: two images show the same picture when they
// refer to the same sprite asset.
#pragma once

#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/presentation/Texture.hpp"
#include "platform/engine/scene/AssetRef.hpp"

#include <string>

namespace rr {

class Sprite : public DataAsset {
 public:
  AssetRef<Texture> texture;
  float pixelsPerUnit = 100;

  // Its file name without folder and extension.
  std::string Name() const;

  static void Reflect(RecordBuilder<Sprite>& r);
};

}  // namespace rr
