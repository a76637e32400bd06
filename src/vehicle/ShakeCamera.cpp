/*
 * Shakes the object by setting its local position to a stored rest position plus a fresh random
 * offset each frame, so offsets do not add up. StartShake stores the rest and restarts the timer,
 * Update jitters and counts, and Settle ends the shake. `shaking_` tells all three whether `rest_`
 * is in use.
 */
#include "vehicle/ShakeCamera.hpp"

#include "platform/engine/core/Random.hpp"
#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/time/Clock.hpp"
#include "platform/services/Vibration.hpp"

void ShakeCamera::OnEnable() {
  StartShake(duration, magnitude);
  rr::Vibration::Vibrate();
}

void ShakeCamera::OnStart() { StartShake(duration, magnitude); }

void ShakeCamera::OnDisable() { Settle(); }

void ShakeCamera::StartShake(float shakeDuration, float shakeMagnitude) {
  // During a shake the present position is already displaced; taking it as the rest would make the
  // object drift.
  if (!shaking_) rest_ = GetTransform().LocalPosition();
  shaking_ = true;
  elapsed_ = 0;
  shakeDuration_ = shakeDuration;
  shakeMagnitude_ = shakeMagnitude;
}

void ShakeCamera::Update() {
  if (!shaking_) return;
  // Tested before moving, so a duration of zero settles at the first Update without any jitter.
  if (elapsed_ >= shakeDuration_) {
    Settle();
    return;
  }
  const float x = rr::Random::Range(-1.0f, 1.0f) * shakeMagnitude_;
  const float y = rr::Random::Range(-1.0f, 1.0f) * shakeMagnitude_;
  GetTransform().SetLocalPosition(rest_ + rr::Vec3{x, y, 0});
  elapsed_ += rr::Clock::Delta();
}

// With no shake running it must not touch the object, or a switch-off would move it to an outdated
// rest position.
void ShakeCamera::Settle() {
  if (!shaking_) return;
  shaking_ = false;
  GetTransform().SetLocalPosition(rest_);
}

void ShakeCamera::Reflect(rr::TypeBuilder<ShakeCamera>& t) {
  t.Field("duration", &ShakeCamera::duration).Field("magnitude", &ShakeCamera::magnitude);
}
