/*
 * Picks the camera to draw through and projects world points to pixels. Main compares the live
 * cameras afresh on each call, so a change of priority or enabling counts at once.
 */
#include "platform/engine/presentation/Camera.hpp"

#include "platform/engine/core/Screen.hpp"
#include "platform/engine/core/World.hpp"

#include <cmath>

namespace rr {

Camera* Camera::Main() {
  if (!World::CurrentOrNull()) return nullptr;
  Camera* best = nullptr;
  for (Camera* c : LiveList<Camera>::Items()) {
    if (!c->IsActiveAndEnabled()) continue;
    // Equal rank keeps the earlier camera, since every test is strict.
    if (!best || c->priority > best->priority || (c->priority == best->priority && c->isMain && !best->isMain))
      best = c;
  }
  return best;
}

Vec3 Camera::ToScreen(Vec3 world) const {
  const Transform& t = GetTransform();
  Vec3 eye = t.Position();
  // Measured along the forward axis, not straight to the point.
  float depth = Dot(world - eye, t.Forward());
  float w = float(Screen::Width()), h = float(Screen::Height());
  Mat4 clip = Mat4::Perspective(fieldOfView, w / h, nearClip, farClip) * Mat4::View(eye, t.Rotation());
  Vec4 c = clip.Transform({world.x, world.y, world.z, 1});
  // A point level with the eye has no projection; the screen's centre stands in and avoids
  // dividing by zero.
  if (std::fabs(c.w) < 1e-9f) return {w * 0.5f, h * 0.5f, depth};
  return {(c.x / c.w + 1) * 0.5f * w, (c.y / c.w + 1) * 0.5f * h, depth};
}

void Camera::Reflect(TypeBuilder<Camera>& t) {
  t.Field("fieldOfView", &Camera::fieldOfView)
      .Field("nearClip", &Camera::nearClip)
      .Field("farClip", &Camera::farClip)
      .Field("isMain", &Camera::isMain)
      .Field("priority", &Camera::priority)
      .Field("background", &Camera::background);
}

}  // namespace rr
