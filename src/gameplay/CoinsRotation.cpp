/*
 * Turns the coin a little further each frame, scaled to the frame's length: speed 2 over 0.02 s
 * adds 7.2 degrees.
 */
#include "gameplay/CoinsRotation.hpp"

#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/time/Clock.hpp"

void CoinsRotation::Update() {
  rr::Transform& tr = GetTransform();
  const float degrees = speed * 180.0f * rr::Clock::Delta();
  tr.SetLocalRotation(tr.LocalRotation() * rr::Quat::Euler(0, degrees, 0));
}

void CoinsRotation::Reflect(rr::TypeBuilder<CoinsRotation>& t) { t.Field("speed", &CoinsRotation::speed); }
