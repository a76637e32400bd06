/*
 * Adds velocity times the frame's delta to the position, so the distance covered does not depend
 * on the frame rate.
 */
#include "vehicle/Movement.hpp"

#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/time/Clock.hpp"

void Movement::Update() {
  rr::Transform& t = GetTransform();
  t.SetPosition(t.Position() + movementVector * rr::Clock::Delta());
}

void Movement::Reflect(rr::TypeBuilder<Movement>& t) { t.Field("movementVector", &Movement::movementVector); }
