/*
 * Picks the current world's main camera and lists the camera fields open to reflection.
 */
#include "platform/engine/Camera.hpp"

#include "platform/engine/World.hpp"

namespace rr {

Camera* Camera::Main() {
  World* w = World::CurrentOrNull();
  if (!w) return nullptr;
  Camera* first = nullptr;
  for (Camera* c : w->FindObjectsOfType<Camera>()) {
    // A disabled camera is passed over even when it is flagged isMain, so an enabled one can stand
    // in for it.
    if (!c->IsActiveAndEnabled()) continue;
    if (c->isMain) return c;
    if (!first) first = c;
  }
  return first;
}

void Camera::Reflect(TypeBuilder<Camera>& t) {
  t.Field("fieldOfView", &Camera::fieldOfView)
      .Field("nearClip", &Camera::nearClip)
      .Field("farClip", &Camera::farClip)
      .Field("isMain", &Camera::isMain)
      .Field("background", &Camera::background);
}

}  // namespace rr
