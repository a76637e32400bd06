// A level description record. It carries no values yet: the level manager and the level data
// asset hold arrays of it, and nothing reads them.
#pragma once

#include "platform/engine/core/TypeRegistry.hpp"

struct LevelData {
  static void Reflect(rr::RecordBuilder<LevelData>& r);
};
