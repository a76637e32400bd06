// Many copies of one mesh or model (trees, rocks, fence posts) drawn from one object: each
// placement is a pose relative to the object (position, Euler degrees, scale) and a tint that
// multiplies the material's colour. The renderer draws every placement in view with one
// instanced draw per model part and leaves out those beyond `drawDistance` metres from the
// camera (0: no limit; the low quality setting shortens it). Placements come from data
// ("placements": [...]) or from code (SetPlacements, Add), for example a seeded scatter. A
// model's parts take their slot's material from `materials`, its "Surface" parts `material`
// (as a MeshRenderer's do), the others the model's own.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/LiveList.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/presentation/Material.hpp"
#include "platform/engine/presentation/Mesh.hpp"
#include "platform/engine/presentation/MeshRenderer.hpp"
#include "platform/engine/scene/AssetRef.hpp"

#include <cstdint>
#include <vector>

namespace rr {

class Model;

struct MeshPlacement {
  Vec3 position{};
  Vec3 euler{};
  Vec3 scale{1, 1, 1};
  Color tint = Color::White();
  static void Reflect(RecordBuilder<MeshPlacement>& r);
};

class MeshInstances : public Component {
 public:
  MeshShape shape = MeshShape::Box;
  AssetRef<Material> material;
  AssetRef<Model> model;
  std::vector<MaterialSlot> materials;
  std::vector<MeshPlacement> placements;
  bool castShadows = true;
  bool receiveShadows = true;
  float drawDistance = 0;

  void SetPlacements(std::vector<MeshPlacement> p);
  void Add(const MeshPlacement& p);
  void Clear();
  const Material* SlotMaterial(const std::string& name) const;

  // Each placement's pose in the world and the radius of a sphere around it that holds the
  // mesh (centred on the mesh's box), refreshed when the placements or the object move.
  struct WorldPose {
    Mat4 model;
    Vec3 centre;
    float radius;
  };
  const std::vector<WorldPose>& WorldPoses();

  ~MeshInstances() override { LiveList<MeshInstances>::Remove(this); }
  void OnEnable() override { LiveList<MeshInstances>::Add(this); }
  void OnDisable() override { LiveList<MeshInstances>::Remove(this); }
  static const std::vector<MeshInstances*>& AllEnabled() { return LiveList<MeshInstances>::Items(); }
  static void Reflect(TypeBuilder<MeshInstances>& t);

 private:
  friend class LiveList<MeshInstances>;
  LiveHook liveHook_;
  std::vector<WorldPose> poses_;
  Mat4 posedFrom_;
  uint64_t changes_ = 1, posedAt_ = 0;
  const void* posedMesh_ = nullptr;
};

}  // namespace rr
