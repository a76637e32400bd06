/*
 * Decides which material a renderer shows and how much world space it fills. The private copy made
 * by EditMaterial hides the shared material until SetMaterial drops it, and SlotMaterial goes
 * through the same choice for "Surface" parts.
 */
#include "platform/engine/presentation/MeshRenderer.hpp"

#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/presentation/Model.hpp"

#include <algorithm>

namespace rr {

Material* MeshRenderer::EditMaterial() {
  // Copied once; later calls return the same copy, which no longer follows edits to the shared
  // material.
  if (!own_) own_ = material ? material->Copy() : std::make_shared<Material>();
  return own_.get();
}

void MeshRenderer::SetMaterial(AssetRef<Material> m) {
  material = std::move(m);
  // This frees the private copy, so pointers from EditMaterial must not be used afterwards.
  own_.reset();
}

void MaterialSlot::Reflect(RecordBuilder<MaterialSlot>& r) {
  r.Field("name", &MaterialSlot::name).Field("material", &MaterialSlot::material);
}

const Material* FindSlot(const std::vector<MaterialSlot>& slots, const std::string& name) {
  for (const MaterialSlot& s : slots)
    if (s.name == name) return s.material.Get();
  return nullptr;
}

const Material* MeshRenderer::SlotMaterial(const std::string& name) const {
  if (const Material* m = FindSlot(materials, name)) return m;
  if (name == kSurfaceSlot) return ShownMaterial();
  return nullptr;
}

void MeshRenderer::WorldBounds(Vec3& min, Vec3& max) const {
  const Mesh& mesh = GetMesh();
  const Vec3 lo = model ? model->boundsMin : mesh.boundsMin, hi = model ? model->boundsMax : mesh.boundsMax;
  Mat4 m = GetTransform().LocalToWorld();
  bool first = true;
  for (int i = 0; i < 8; ++i) {
    // The bits of i pick the corner: i = 5 takes hi.x, lo.y, hi.z. Any corner may be outermost
    // once rotated, so all eight are needed.
    Vec3 c{(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
    Vec3 w = m.TransformPoint(c);
    // Starting from the first corner makes the caller's incoming values irrelevant.
    if (first) min = max = w, first = false;
    min = {std::min(min.x, w.x), std::min(min.y, w.y), std::min(min.z, w.z)};
    max = {std::max(max.x, w.x), std::max(max.y, w.y), std::max(max.z, w.z)};
  }
}

void MeshRenderer::Reflect(TypeBuilder<MeshRenderer>& t) {
  t.Field("shape", &MeshRenderer::shape)
      .Field("material", &MeshRenderer::material)
      .Field("model", &MeshRenderer::model)
      .Field("materials", &MeshRenderer::materials)
      .Field("castShadows", &MeshRenderer::castShadows)
      .Field("receiveShadows", &MeshRenderer::receiveShadows);
}

}  // namespace rr
