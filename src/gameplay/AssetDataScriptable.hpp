// The level asset table as a data file: records in order; when a key occurs twice the first
// record wins.
#pragma once

#include "gameplay/AssetData.hpp"

#include <vector>

class AssetDataScriptable : public rr::DataAsset {
 public:
  std::vector<AssetData> assetData;

  static void Reflect(rr::RecordBuilder<AssetDataScriptable>& r);
};
