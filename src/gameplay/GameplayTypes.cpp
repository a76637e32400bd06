/*
 * Registers two gameplay types with the engine's type registry under their text names.
 */
#include "gameplay/GameplayTypes.hpp"

#include "gameplay/AssetDataScriptable.hpp"
#include "gameplay/AssetManager.hpp"

void RegisterGameplayTypes() {
  auto& r = rr::TypeRegistry::Instance();
  r.AddDataAsset<AssetDataScriptable>("AssetDataScriptable");
  r.Add<AssetManager>("AssetManager");
}
