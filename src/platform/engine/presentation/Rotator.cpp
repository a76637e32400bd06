/*
 * Adds one small turn per update, speed times the scaled frame time: 45 degrees a second over 0.02
 * s gives 0.9 degrees.
 */
#include "platform/engine/presentation/Rotator.hpp"

#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/time/Clock.hpp"

namespace rr {

void Rotator::Update() {
  if (speed == 0) return;
  Quat step = Quat::AxisAngle(axis, speed * Clock::Delta());
  Transform& t = GetTransform();
  // A step multiplied on the left turns about the world's axis; on the right, about the object's
  // own.
  if (worldSpace) t.SetRotation(step * t.Rotation());
  else t.SetLocalRotation(t.LocalRotation() * step);
}

void Rotator::Reflect(TypeBuilder<Rotator>& t) {
  t.Field("axis", &Rotator::axis)
      .Field("speed", &Rotator::speed)
      .Field("worldSpace", &Rotator::worldSpace)
      .Op("SetSpeed", &Rotator::SetSpeed)
      .Op("Stop", &Rotator::Stop)
      .Op("Reverse", &Rotator::Reverse);
}

}  // namespace rr
