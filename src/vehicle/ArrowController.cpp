/*
 * Each frame sets a UI arrow's local z rotation to the ground-plane angle from player to target,
 * looking the player up by tag while its reference is empty. If the player, target or arrow is
 * missing, the arrow keeps its last rotation.
 */
#include "vehicle/ArrowController.hpp"

#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/core/World.hpp"

#include <cmath>

void ArrowController::OnCreate() {
  if (Instance && Instance != this) {
    rr::World::Current().Destroy(&Owner());
    return;
  }
  Instance = this;
}

void ArrowController::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

float ArrowController::Heading(rr::Vec3 from, rr::Vec3 to) {
  // An x, z offset of (3, 3) gives 45 degrees and (-1, 0) gives 180; coinciding points give 0.
  return std::atan2(to.z - from.z, to.x - from.x) * rr::kRad2Deg;
}

void ArrowController::Update() {
  if (!player) player = rr::World::Current().FindWithTag("Player");
  const rr::SceneObject* p = player.Get();
  const rr::SceneObject* t = target.Get();
  rr::UiRect* a = arrow.Get();
  if (!p || !t || !a) return;
  const float angle = Heading(p->transform.Position(), t->transform.Position());
  a->Owner().transform.SetLocalRotation(rr::Quat::Euler({0, 0, angle}));
}

void ArrowController::Reflect(rr::TypeBuilder<ArrowController>& t) {
  t.Field("player", &ArrowController::player).Field("target", &ArrowController::target).Field("arrow", &ArrowController::arrow);
}
