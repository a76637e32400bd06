// Turns its object steadily about an axis: windmills, signs and other set dressing.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/Math.hpp"
#include "platform/engine/core/TypeRegistry.hpp"

namespace rr {

class Rotator : public Component {
 public:
  Vec3 axis{0, 1, 0};
  float speed = 45;  // degrees per second of scaled time
  bool worldSpace = false;

  void Update() override;
  void SetSpeed(float degreesPerSecond) { speed = degreesPerSecond; }
  void Stop() { speed = 0; }
  void Reverse() { speed = -speed; }

  static void Reflect(TypeBuilder<Rotator>& t);
};

}  // namespace rr
