/*
 * Holds the placements of a mesh drawn many times and works out their world poses when asked. The
 * editing methods only raise a change count; WorldPoses compares it, the object's matrix, the mesh
 * and the list's size with those of its last build, and rebuilds everything if one differs.
 */
#include "platform/engine/presentation/MeshInstances.hpp"

#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/presentation/Model.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace rr {

void MeshPlacement::Reflect(RecordBuilder<MeshPlacement>& r) {
  r.Field("position", &MeshPlacement::position)
      .Field("euler", &MeshPlacement::euler)
      .Field("scale", &MeshPlacement::scale)
      .Field("tint", &MeshPlacement::tint);
}

void MeshInstances::SetPlacements(std::vector<MeshPlacement> p) {
  placements = std::move(p);
  ++changes_;
}

void MeshInstances::Add(const MeshPlacement& p) {
  placements.push_back(p);
  ++changes_;
}

void MeshInstances::Clear() {
  placements.clear();
  ++changes_;
}

// A slot entry without a loaded material counts as missing, so a "Surface" part then falls back to
// `material`.
const Material* MeshInstances::SlotMaterial(const std::string& name) const {
  if (const Material* m = FindSlot(materials, name)) return m;
  if (name == MeshRenderer::kSurfaceSlot) return material.Get();
  return nullptr;
}

// The returned list is this object's own and is refilled in place by a later rebuild. The change
// count starts at 1 and the built mark at 0, so the first call always builds.
const std::vector<MeshInstances::WorldPose>& MeshInstances::WorldPoses() {
  const Mat4 owner = GetTransform().LocalToWorld();
  const Model* m = model.Get();
  const void* meshKey = m ? static_cast<const void*>(m) : static_cast<const void*>(&Mesh::Of(shape));
  // Data edits (the inspector, a loader) change the list without Add: its size shows most of them.
  if (changes_ == posedAt_ && poses_.size() == placements.size() && meshKey == posedMesh_ &&
      std::memcmp(owner.m, posedFrom_.m, sizeof owner.m) == 0)
    return poses_;
  const Vec3 lo = m ? m->boundsMin : Mesh::Of(shape).boundsMin, hi = m ? m->boundsMax : Mesh::Of(shape).boundsMax;
  const Vec3 mid = (lo + hi) * 0.5f;
  // Half the box's diagonal reaches its corners: about 0.866 for the unit box.
  const float half = Length(hi - lo) * 0.5f;
  poses_.clear();
  poses_.reserve(placements.size());
  for (const MeshPlacement& p : placements) {
    WorldPose w;
    w.model = owner * Mat4::TRS(p.position, Quat::Euler(p.euler), p.scale);
    w.centre = w.model.TransformPoint(mid);
    // The largest axis scale keeps a stretched mesh inside the sphere.
    w.radius = half * MaxAxisScale(w.model);
    poses_.push_back(w);
  }
  // Remember what these poses were built from, for the next call's comparison.
  posedFrom_ = owner;
  posedAt_ = changes_;
  posedMesh_ = meshKey;
  return poses_;
}

void MeshInstances::Reflect(TypeBuilder<MeshInstances>& t) {
  t.Field("shape", &MeshInstances::shape)
      .Field("material", &MeshInstances::material)
      .Field("model", &MeshInstances::model)
      .Field("materials", &MeshInstances::materials)
      .Field("placements", &MeshInstances::placements)
      .Field("castShadows", &MeshInstances::castShadows)
      .Field("receiveShadows", &MeshInstances::receiveShadows)
      .Field("drawDistance", &MeshInstances::drawDistance);
}

}  // namespace rr
