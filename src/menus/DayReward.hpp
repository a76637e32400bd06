// One day of the seven-day login reward: its number as text ("1" to "7", which also picks the
// day's coins), the line shown under the day and the day's picture.
#pragma once

#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/presentation/Sprite.hpp"
#include "platform/engine/scene/AssetRef.hpp"

#include <string>

struct DayReward {
  std::string dayId;
  std::string rewardDetails;
  rr::AssetRef<rr::Sprite> dayImage;

  static void Reflect(rr::RecordBuilder<DayReward>& r);
};
