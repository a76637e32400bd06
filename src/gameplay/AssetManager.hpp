// Creates a level's content from the asset table by key, as a child of its own object.
#pragma once

#include "gameplay/AssetDataScriptable.hpp"
#include "platform/engine/core/Component.hpp"
#include "platform/engine/scene/AssetRef.hpp"

#include <string>

class AssetManager : public rr::Component {
 public:
  rr::AssetRef<AssetDataScriptable> assetDataScriptable;

  // The created copy, or null (logged) when the key is missing or its template is empty.
  rr::Ref<rr::SceneObject> InstantiateAssetByKey(const std::string& key);
  // True when a record has exactly this key; otherwise logs "No key found: " and the key.
  bool HasKey(const std::string& key);

  static void Reflect(rr::TypeBuilder<AssetManager>& t);

 private:
  const AssetData* FindRecord(const std::string& key) const;
};
