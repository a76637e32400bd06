// One truck of the garage's catalogue: its display name, its display model, its price and the
// four stat bars (0..1), and where the model stands on the platform.
#pragma once

#include "platform/engine/core/Math.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/scene/Template.hpp"

#include <cstdint>
#include <string>

struct ItemDataInfo {
  std::string itemName;
  rr::Template itemGObj;      // the display model (no physics, no run hooks)
  int32_t itemCoin_Cost = 0;  // 0 = free: selectable without buying
  int32_t itemAd_Cost = 0;    // not read: one rewarded ad unlocks any truck
  float speed = 0;
  float grip = 0;
  float nitro = 0;
  float handling = 0;
  rr::Vec3 instantiatingPos{};  // world pose of the display model
  rr::Quat instantiatingRot{};

  static void Reflect(rr::RecordBuilder<ItemDataInfo>& r);
};
