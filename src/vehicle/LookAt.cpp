/*
 * Looks up one target at start, then turns the object toward it on each physics step. OnStart
 * picks the target from the two enums and writes `target`, replacing whatever data had put there.
 * FixedUpdate then reads that reference and returns early while it is null.
 */
#include "vehicle/LookAt.hpp"

#include "platform/engine/core/Math.hpp"
#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/core/World.hpp"
#include "platform/engine/presentation/Camera.hpp"

void ReflectEnum(rr::EnumBuilder<TargetType>& e) {
  e.Value("Player", TargetType::Player).Value("Non_Player", TargetType::Non_Player);
}

void ReflectEnum(rr::EnumBuilder<Target_Type>& e) {
  e.Value("Camera", Target_Type::Camera).Value("Transform", Target_Type::Transform);
}

void LookAt::OnCreate() { instance = this; }

void LookAt::OnDestroy() {
  // A LookAt created later may have taken `instance` over, so it is cleared only if it still names
  // this one.
  if (instance == this) instance = nullptr;
}

void LookAt::OnStart() {
  if (currentTarget_Type == Target_Type::Camera) {
    rr::Camera* camera = rr::Camera::Main();
    target = camera ? &camera->Owner() : nullptr;
    return;
  }
  // The conditional yields a temporary string, which the const reference keeps alive until the
  // function ends.
  const std::string& tag = currentTargetType == TargetType::Player ? std::string("Player") : targetTag;
  target = rr::World::Current().FindWithTag(tag);
}

void LookAt::FixedUpdate() {
  const rr::SceneObject* to = target.Get();
  if (!to) return;
  const rr::Vec3 from = Owner().transform.Position();
  // The cross product of two unit vectors has the sine of their angle as its length, so the 1e-4
  // limit below catches directions within about 0.006 degrees of vertical.
  const rr::Vec3 direction = to->transform.Position() - from;
  // On top of it, or with it straight above or below: no way to face it with world up, so the
  // last turn stays.
  if (rr::Length(direction) < 1e-4f || rr::Length(rr::Cross(rr::Normalize(direction), rr::Vec3::Up())) < 1e-4f) return;
  Owner().transform.SetRotation(rr::Quat::LookRotation(direction, rr::Vec3::Up()));
}

void LookAt::Reflect(rr::TypeBuilder<LookAt>& t) {
  t.Field("currentTargetType", &LookAt::currentTargetType)
      .Field("currentTarget_Type", &LookAt::currentTarget_Type)
      .Field("targetTag", &LookAt::targetTag)
      .Field("target", &LookAt::target);
}
