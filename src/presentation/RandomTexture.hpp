// Gives its object's renderer one of `NewMaterialToApply`, drawn from the game's seeded random
// source when the object starts, so a row of props does not look stamped out. On a renderer
// that draws a model, the material takes the place of its first material slot (the model's
// main surface); otherwise it becomes the renderer's material. An empty list changes nothing.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/presentation/Material.hpp"
#include "platform/engine/scene/AssetRef.hpp"

#include <vector>

class RandomTexture : public rr::Component {
 public:
  std::vector<rr::AssetRef<rr::Material>> NewMaterialToApply;

  void OnStart() override;

  static void Reflect(rr::TypeBuilder<RandomTexture>& t);
};
