// How a surface is drawn: a shader by name and its properties by name (colours, textures,
// numbers), authored as a data file:
//   { "type": "Material", "fields": { "shader": "standard",
//       "colors": [ { "name": "_Color", "value": "#ff8800" } ],
//       "textures": [ { "name": "_MainTex", "value": { "asset": "textures/paint_2.json" } } ] } }
// A material asset is shared by everything that uses it, so a change to it shows on all of
// them for the rest of the run; MeshRenderer::EditMaterial gives a renderer its own copy.
// Reading a property the material lacks gives white, no texture or the fallback number.
#pragma once

#include "platform/engine/core/Math.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/presentation/Texture.hpp"
#include "platform/engine/scene/AssetRef.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rr {

struct MaterialColor {
  std::string name;
  Color value;
  static void Reflect(RecordBuilder<MaterialColor>& r);
};

struct MaterialTexture {
  std::string name;
  AssetRef<Texture> value;
  static void Reflect(RecordBuilder<MaterialTexture>& r);
};

struct MaterialFloat {
  std::string name;
  float value = 0;
  static void Reflect(RecordBuilder<MaterialFloat>& r);
};

class Material : public DataAsset {
 public:
  std::string shader = "standard";
  std::vector<MaterialColor> colors;
  std::vector<MaterialTexture> textures;
  std::vector<MaterialFloat> floats;

  bool HasProperty(std::string_view name) const;
  Color GetColor(std::string_view name) const;
  void SetColor(std::string_view name, Color c);
  AssetRef<Texture> GetTexture(std::string_view name) const;
  void SetTexture(std::string_view name, AssetRef<Texture> t);
  float GetFloat(std::string_view name, float fallback = 0) const;
  void SetFloat(std::string_view name, float v);

  // A separate material with the same shader and properties.
  std::shared_ptr<Material> Copy() const;
  // Counts changes made through the setters (the renderer re-reads a changed material).
  uint64_t Version() const { return version_; }

  static void Reflect(RecordBuilder<Material>& r);

 private:
  uint64_t version_ = 0;
};

}  // namespace rr
