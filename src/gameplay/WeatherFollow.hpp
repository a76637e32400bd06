// Keeps a weather effect (rain, snow) around the player's view: each frame its object moves to
// `height` metres above the main camera and `ahead` metres in front of it, so a small emission
// box covers what the camera sees wherever the truck drives.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/TypeRegistry.hpp"

class WeatherFollow : public rr::Component {
 public:
  float height = 14;
  float ahead = 10;

  void LateUpdate() override;

  static void Reflect(rr::TypeBuilder<WeatherFollow>& t);
};
