/*
 * Registers the record list as the table's single data field.
 */
#include "gameplay/AssetDataScriptable.hpp"

void AssetDataScriptable::Reflect(rr::RecordBuilder<AssetDataScriptable>& r) {
  r.Field("assetData", &AssetDataScriptable::assetData);
}
