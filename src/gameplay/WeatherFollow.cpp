/*
 * Places its object by the camera's position and level heading, so looking up or down does not
 * shift it; without a main camera it stays where it is.
 */
#include "gameplay/WeatherFollow.hpp"

#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/presentation/Camera.hpp"

void WeatherFollow::LateUpdate() {
  const rr::Camera* cam = rr::Camera::Main();
  if (!cam) return;
  const rr::Transform& c = cam->GetTransform();
  rr::Vec3 forward = c.Forward();
  forward.y = 0;
  const float len = rr::Length(forward);
  // Looking straight up or down leaves no usable level direction, and dividing by a near-zero
  // length would fail, so the object then sits directly overhead.
  forward = len > 0.001f ? forward / len : rr::Vec3{0, 0, 0};
  GetTransform().SetPosition(c.Position() + forward * ahead + rr::Vec3{0, height, 0});
}

void WeatherFollow::Reflect(rr::TypeBuilder<WeatherFollow>& t) {
  t.Field("height", &WeatherFollow::height).Field("ahead", &WeatherFollow::ahead);
}
