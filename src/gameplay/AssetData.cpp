/*
 * Registers the four fields of a table record under their data names.
 */
#include "gameplay/AssetData.hpp"

void AssetData::Reflect(rr::RecordBuilder<AssetData>& r) {
  r.Field("key", &AssetData::key)
      .Field("gobj", &AssetData::gobj)
      .Field("position", &AssetData::position)
      .Field("rotation", &AssetData::rotation);
}
