// A model read from a binary glTF 2.0 file (.glb): its node tree, triangle meshes (one per
// primitive) and metallic-roughness materials with their textures. A MeshRenderer draws it in
// place of a primitive shape; data names it like any asset ({ "asset": "models/crate.glb" }).
//
// Axes: the file's right-handed axes (+Y up, the front facing +Z) become the game's left-handed
// ones by mirroring X, so a model's front still faces +Z and its right side is +X. Each part
// carries its node's pose within the model, parents' poses applied.
//
// Materials become Materials with "_Color" (base colour), "_MainTex" (base colour texture),
// "_EmissionColor", "_Metallic", "_Roughness" and "_Glossiness" (1 - roughness); a blended one
// uses the "transparent" shader. Each part keeps its material's name, so a renderer can put a
// material asset of its own (a truck's paint) in that name's place.
//
// A model must be one self-contained file: one that names another file is refused, as are files
// that are not glTF, truncated ones and ones whose data points outside their buffers.
#pragma once

#include "platform/engine/core/Math.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/presentation/Material.hpp"
#include "platform/engine/presentation/Mesh.hpp"
#include "platform/engine/presentation/Texture.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace rr {

struct ModelNode {
  std::string name;
  int parent = -1;  // index into nodes, -1 at the root
  Mat4 local;       // relative to the parent
  Mat4 model;       // relative to the model's origin
};

struct ModelPart {
  const Mesh* mesh = nullptr;
  int node = -1;
  int material = -1;  // index into materials, -1: none (drawn plain grey)
  std::string materialName;
};

class Model : public Asset {
 public:
  std::vector<ModelNode> nodes;
  std::vector<std::unique_ptr<Mesh>> meshes;  // one per primitive, owned here
  std::vector<std::shared_ptr<Material>> materials;
  std::vector<std::string> materialNames;
  std::vector<std::shared_ptr<Texture>> textures;
  std::vector<ModelPart> parts;
  Vec3 boundsMin{}, boundsMax{};  // around every part, in the model's space

  const Material* MaterialOf(const ModelPart& p) const {
    return p.material >= 0 && size_t(p.material) < materials.size() ? materials[size_t(p.material)].get() : nullptr;
  }
  const ModelNode* FindNode(const std::string& name) const;

  // Reads a .glb file; null with the reason on failure (the caller names the file).
  static std::shared_ptr<Model> Load(const std::string& file, std::string& why);
  static std::shared_ptr<Model> FromBytes(const uint8_t* bytes, size_t size, std::string& why);
};

}  // namespace rr
