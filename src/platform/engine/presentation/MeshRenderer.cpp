#include "platform/engine/presentation/MeshRenderer.hpp"

#include "platform/engine/core/SceneObject.hpp"

#include <algorithm>

namespace rr {

Material* MeshRenderer::EditMaterial() {
  if (!own_) own_ = material ? material->Copy() : std::make_shared<Material>();
  return own_.get();
}

void MeshRenderer::SetMaterial(AssetRef<Material> m) {
  material = std::move(m);
  own_.reset();
}

void MeshRenderer::WorldBounds(Vec3& min, Vec3& max) const {
  const Mesh& mesh = GetMesh();
  Mat4 m = GetTransform().LocalToWorld();
  bool first = true;
  for (int i = 0; i < 8; ++i) {
    Vec3 c{(i & 1) ? mesh.boundsMax.x : mesh.boundsMin.x, (i & 2) ? mesh.boundsMax.y : mesh.boundsMin.y,
           (i & 4) ? mesh.boundsMax.z : mesh.boundsMin.z};
    Vec3 w = m.TransformPoint(c);
    if (first) min = max = w, first = false;
    min = {std::min(min.x, w.x), std::min(min.y, w.y), std::min(min.z, w.z)};
    max = {std::max(max.x, w.x), std::max(max.y, w.y), std::max(max.z, w.z)};
  }
}

void MeshRenderer::Reflect(TypeBuilder<MeshRenderer>& t) {
  t.Field("shape", &MeshRenderer::shape)
      .Field("material", &MeshRenderer::material)
      .Field("castShadows", &MeshRenderer::castShadows)
      .Field("receiveShadows", &MeshRenderer::receiveShadows);
}

}  // namespace rr
