// A data asset holding level descriptions. Nothing reads it yet; the level manager declares a
// field of its record type.
#pragma once

#include "gameplay/LevelData.hpp"
#include "platform/engine/core/TypeRegistry.hpp"

#include <vector>

class LevelData_Scriptable : public rr::DataAsset {
 public:
  std::vector<LevelData> levels;

  static void Reflect(rr::RecordBuilder<LevelData_Scriptable>& r);
};
