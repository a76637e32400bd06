/*
 * Works out the ideal chase pose in Place and either jumps to it (Snap) or eases towards it in
 * LateUpdate. Update eases the field of view on its own, unless a hold is on. Without a target the
 * pose stays as it is, while the field of view still eases.
 */
#include "platform/vehicle/FollowCamera.hpp"

#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/time/Clock.hpp"

#include <cmath>

namespace rr {

namespace {
// Share of the remaining gap closed in dt at `sharpness` per second; frame-rate independent.
float Ease(float sharpness, float dt) { return sharpness > 0 ? 1 - std::exp(-sharpness * dt) : 1.0f; }
}  // namespace

Camera* FollowCamera::DrivenCamera() const {
  if (Camera* c = camera.Get()) return c;
  return Owner().GetComponentInChildren<Camera>();
}

void FollowCamera::SetTarget(Ref<SceneObject> t) {
  target = t;
  Snap();
}

bool FollowCamera::Place(Vec3& position, Quat& rotation) {
  SceneObject* t = target.Get();
  if (!t) return false;
  const Vec3 at = t->transform.Position();
  Vec3 forward = t->transform.Forward();
  // The flat length of a unit forward vector is the cosine of its pitch, so the 0.3 below freezes
  // the heading beyond about 73 degrees.
  forward.y = 0;
  // A truck on its nose or tail has no heading: keep the last one.
  if (Length(forward) > 0.3f) heading_ = Normalize(forward);
  position = at - heading_ * distance + Vec3::Up() * height;
  Vec3 look = at + Vec3::Up() * lookHeight - position;
  // With the camera on the point it looks at there is no direction to turn to, so the present
  // rotation stays.
  rotation = LengthSquared(look) > 1e-6f ? Quat::LookRotation(look) : GetTransform().Rotation();
  return true;
}

void FollowCamera::Snap() {
  Vec3 p;
  Quat r;
  if (Place(p, r)) GetTransform().SetPositionAndRotation(p, r);
}

void FollowCamera::OnStart() {
  if (!camera) camera = Owner().GetComponentInChildren<Camera>();
  // Starts in place, so the first frames do not sweep in from wherever the object was put.
  Snap();
}

void FollowCamera::Update() {
  Camera* c = DrivenCamera();
  if (!c || FieldOfViewHeld()) return;
  c->fieldOfView = Lerp(c->fieldOfView, targetFieldOfView, Ease(fieldOfViewSharpness, Clock::Delta()));
}

void FollowCamera::LateUpdate() {
  Vec3 p;
  Quat r;
  if (!Place(p, r)) return;
  const float dt = Clock::Delta();
  Transform& t = GetTransform();
  // At 60 frames a second, sharpness 5 closes about 8% of the gap per frame (1 - e^(-5/60)); a
  // sharpness of 0 or less closes it at once.
  t.SetPositionAndRotation(Lerp(t.Position(), p, Ease(followSharpness, dt)),
                           Slerp(t.Rotation(), r, Ease(turnSharpness, dt)));
}

void FollowCamera::Reflect(TypeBuilder<FollowCamera>& t) {
  t.Field("target", &FollowCamera::target)
      .Field("camera", &FollowCamera::camera)
      .Field("distance", &FollowCamera::distance)
      .Field("height", &FollowCamera::height)
      .Field("lookHeight", &FollowCamera::lookHeight)
      .Field("followSharpness", &FollowCamera::followSharpness)
      .Field("turnSharpness", &FollowCamera::turnSharpness)
      .Field("targetFieldOfView", &FollowCamera::targetFieldOfView)
      .Field("fieldOfViewSharpness", &FollowCamera::fieldOfViewSharpness)
      .Op("SetTarget", &FollowCamera::SetTarget)
      .Op("Snap", &FollowCamera::Snap);
}

}  // namespace rr
