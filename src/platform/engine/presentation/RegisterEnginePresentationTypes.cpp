/*
 * Fills the shared TypeRegistry with the presentation types, under names written out as string
 * literals, so a renamed class keeps its registered name until the literal changes too. Scene
 * types go in through Add and data-file assets through AddDataAsset, while Model gets an asset
 * kind with a loader function of its own.
 */
#include "platform/engine/presentation/RegisterEnginePresentationTypes.hpp"

#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/presentation/Atmosphere.hpp"
#include "platform/engine/presentation/Camera.hpp"
#include "platform/engine/presentation/Light.hpp"
#include "platform/engine/presentation/Material.hpp"
#include "platform/engine/presentation/MeshInstances.hpp"
#include "platform/engine/presentation/MeshRenderer.hpp"
#include "platform/engine/presentation/MinimapController.hpp"
#include "platform/engine/presentation/Model.hpp"
#include "platform/engine/presentation/ParticleSystem.hpp"
#include "platform/engine/presentation/Rotator.hpp"
#include "platform/engine/presentation/SkySettings.hpp"
#include "platform/engine/presentation/Sprite.hpp"
#include "platform/engine/presentation/Texture.hpp"

namespace rr {

void RegisterEnginePresentationTypes() {
  auto& r = TypeRegistry::Instance();
  r.Add<Camera>("Camera");
  r.Add<Rotator>("Rotator");
  r.Add<Light>("Light");
  r.Add<MeshRenderer>("MeshRenderer");
  r.Add<SkySettings>("SkySettings");
  r.Add<Atmosphere>("Atmosphere");
  r.Add<MeshInstances>("MeshInstances");
  r.Add<ParticleSystem>("ParticleSystem");
  r.Add<MinimapController>("MinimapController");
  r.AddDataAsset<Texture>("Texture");
  r.AddDataAsset<Sprite>("Sprite");
  r.AddDataAsset<Material>("Material");
  // The return type is spelled out so that the loader hands back a shared_ptr<Asset> whatever
  // pointer type Model::Load gives; `why` is passed on to it.
  r.AddAssetKind<Model>("model", [](const std::string& file, std::string& why) -> std::shared_ptr<Asset> {
    return Model::Load(file, why);
  });
}

}  // namespace rr
