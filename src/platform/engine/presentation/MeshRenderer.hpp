// Draws a primitive mesh with a material at its object's pose, or a model (a .glb asset) in
// place of the shape. A model's parts are drawn with their own materials, except that a part
// whose material name has an entry in `materials` is drawn with that entry's material asset (a
// truck's paint and lamps stay material assets of the game's), and a part whose material is
// named "Surface" is drawn with the renderer's own `material` when it has one (so a level that
// recolours a ramp or a deck by its `material` recolours its model too). The material asset is shared
// with every renderer that uses it; EditMaterial gives this renderer its own copy the first
// time it is called (so tinting one prop never tints its siblings), and SetMaterial goes back
// to a shared one. A copy of the object made by Spawn starts from the shared material.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/LiveList.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/presentation/Material.hpp"
#include "platform/engine/presentation/Mesh.hpp"
#include "platform/engine/scene/AssetRef.hpp"

#include <memory>
#include <string>
#include <vector>

namespace rr {

class Model;

// A material asset standing in for a model's material of that name.
struct MaterialSlot {
  std::string name;
  AssetRef<Material> material;
  static void Reflect(RecordBuilder<MaterialSlot>& r);
};
// The material of the slot of that name, or null.
const Material* FindSlot(const std::vector<MaterialSlot>& slots, const std::string& name);

class MeshRenderer : public Component {
 public:
  MeshShape shape = MeshShape::Box;
  AssetRef<Material> material;
  AssetRef<Model> model;
  std::vector<MaterialSlot> materials;
  bool castShadows = true;
  bool receiveShadows = true;

  const Mesh& GetMesh() const { return Mesh::Of(shape); }
  // The name of the model material that takes the renderer's `material`.
  static constexpr const char* kSurfaceSlot = "Surface";
  // The material a model part of this name is drawn with: its slot's, for "Surface" the
  // renderer's shown material, or null for the model's own.
  const Material* SlotMaterial(const std::string& name) const;
  Material* SharedMaterial() const { return material.Get(); }
  // This renderer's own material (a copy of the shared one, or a new empty one).
  Material* EditMaterial();
  // What is drawn: its own material when it has one, else the shared one.
  const Material* ShownMaterial() const { return own_ ? own_.get() : material.Get(); }
  bool HasOwnMaterial() const { return own_ != nullptr; }
  void SetMaterial(AssetRef<Material> m);
  // The mesh's (or model's) box in world space (axis-aligned around the transformed corners).
  void WorldBounds(Vec3& min, Vec3& max) const;

  ~MeshRenderer() override { LiveList<MeshRenderer>::Remove(this); }
  void OnEnable() override { LiveList<MeshRenderer>::Add(this); }
  void OnDisable() override { LiveList<MeshRenderer>::Remove(this); }
  // The enabled renderers, in creation order.
  static const std::vector<MeshRenderer*>& AllEnabled() { return LiveList<MeshRenderer>::Items(); }

  static void Reflect(TypeBuilder<MeshRenderer>& t);

 private:
  friend class LiveList<MeshRenderer>;
  LiveHook liveHook_;
  std::shared_ptr<Material> own_;
};

}  // namespace rr
