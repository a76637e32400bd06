/*
 * Looks a key up in the asset table, record by record, and spawns the template found there at the
 * recorded pose. The query and the spawn share FindRecord, so they agree on which keys exist.
 */
#include "gameplay/AssetManager.hpp"

#include "platform/engine/core/Log.hpp"
#include "platform/engine/core/World.hpp"

// Content loaded from data already uses the build's own shaders, so the copy needs no shader
// re-binding after it is created.

const AssetData* AssetManager::FindRecord(const std::string& key) const {
  // Without a table every key counts as missing.
  if (!assetDataScriptable) return nullptr;
  for (const AssetData& d : assetDataScriptable->assetData)
    if (d.key == key) return &d;
  return nullptr;
}

rr::Ref<rr::SceneObject> AssetManager::InstantiateAssetByKey(const std::string& key) {
  const AssetData* d = FindRecord(key);
  if (!d) {
    rr::Log::Info("No asset found with key: " + key);
    return nullptr;
  }
  // HasKey does not check this, so a key it confirms can still create nothing.
  if (d->gobj.IsEmpty()) {
    rr::Log::Info("Failed to load asset with key: " + key);
    return nullptr;
  }
  return rr::World::Current().Spawn(d->gobj, d->position, d->rotation, &Owner());
}

bool AssetManager::HasKey(const std::string& key) {
  if (FindRecord(key)) return true;
  rr::Log::Info("No key found: " + key);
  return false;
}

void AssetManager::Reflect(rr::TypeBuilder<AssetManager>& t) {
  // The operation drops the created object, since its wrapper returns nothing.
  t.Field("assetDataScriptable", &AssetManager::assetDataScriptable)
      .OpFn(
          "InstantiateAssetByKey", +[](AssetManager& m, std::string key) { m.InstantiateAssetByKey(key); })
      .Op("HasKey", &AssetManager::HasKey);
}
