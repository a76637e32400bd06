// One record of the level asset table: a text key, the template of a level's content and the
// world pose to create it at.
#pragma once

#include "platform/engine/core/TypeRegistry.hpp"

#include <string>

struct AssetData {
  std::string key;
  rr::Template gobj;
  rr::Vec3 position{};
  rr::Quat rotation{};

  static void Reflect(rr::RecordBuilder<AssetData>& r);
};
