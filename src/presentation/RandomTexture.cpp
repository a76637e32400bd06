/*
 * On start, makes one random draw from the material list and puts the result on the renderer of
 * its own object.
 */
#include "presentation/RandomTexture.hpp"

#include "platform/engine/core/Random.hpp"
#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/presentation/MeshRenderer.hpp"

void RandomTexture::OnStart() {
  if (NewMaterialToApply.empty()) return;
  rr::MeshRenderer* renderer = Owner().GetComponent<rr::MeshRenderer>();
  if (!renderer) return;
  // Range includes both ends, hence size - 1: three materials give 0 to 2. The empty check above
  // keeps the upper end from being -1.
  const auto& chosen = NewMaterialToApply[size_t(rr::Random::Range(0, int(NewMaterialToApply.size()) - 1))];
  if (renderer->model && !renderer->materials.empty()) renderer->materials.front().material = chosen;
  else renderer->SetMaterial(chosen);
}

void RandomTexture::Reflect(rr::TypeBuilder<RandomTexture>& t) {
  t.Field("NewMaterialToApply", &RandomTexture::NewMaterialToApply);
}
