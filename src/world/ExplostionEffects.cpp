/*
 * Pushes nearby rigid bodies away from a bomb object and offers a few switches for cutscene
 * events. The play flag links the parts: FixedUpdate turns it into one delayed call of
 * PressedBomb, and Enable_bool sets it again for a further blast. The switches are independent of
 * the blast and skip list entries whose object is gone.
 */
#include "world/ExplostionEffects.hpp"

#include "platform/engine/core/Log.hpp"
#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/core/World.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/PhysicsWorld.hpp"

#include <algorithm>

void ExplostionEffects::FixedUpdate() {
  if (!play) return;
  // The call is scheduled by name, so the string must match the op registered in Reflect. Clearing
  // play straight after keeps the next physics step from scheduling a second blast.
  Schedule("PressedBomb", time);
  play = false;
}

void ExplostionEffects::Enable_bool() { play = true; }

void ExplostionEffects::Disable_Animator() {
  for (const auto& a : allAnimator)
    if (a) a->SetEnabled(false);
}

// Despite the name, this frees the bodies: with kinematic cleared they move under forces and
// gravity.
void ExplostionEffects::RigidBody_Disable() {
  for (const auto& b : rbAll)
    if (b) b->kinematic = false;
}

void ExplostionEffects::Aeroplane_mat() {
  for (const auto& r : Aeroplane_Mesh)
    if (r) r->SetMaterial(changeMat);
}

void ExplostionEffects::PressedBomb() {
  rr::Log::Info("fun");
  if (rr::SceneObject* bomb = Bombcar.Get()) {
    const rr::Vec3 centre = bomb->transform.Position();
    // A body made of several colliders is pushed once, like a body of one.
    std::vector<rr::RigidBody*> pushed;
    // The query yields colliders, not bodies: a truck with five colliders in range turns up five
    // times, and without the pushed list it would get five times the impulse.
    for (rr::Collider* c : rr::PhysicsWorld::Of(rr::World::Current()).CollidersInSphere(centre, radius)) {
      rr::RigidBody* body = c->AttachedBody();
      // A collider without a body is fixed scenery and has nothing to push.
      if (!body || std::find(pushed.begin(), pushed.end(), body) != pushed.end()) continue;
      pushed.push_back(body);
      body->ApplyExplosion(power, centre, radius, upForce, rr::ForceKind::Impulse);
    }
  }
  play = false;
}

void ExplostionEffects::Reflect(rr::TypeBuilder<ExplostionEffects>& t) {
  t.Field("Bombcar", &ExplostionEffects::Bombcar)
      .Field("power", &ExplostionEffects::power)
      .Field("radius", &ExplostionEffects::radius)
      .Field("upForce", &ExplostionEffects::upForce)
      .Field("allAnimator", &ExplostionEffects::allAnimator)
      .Field("time", &ExplostionEffects::time)
      .Field("play", &ExplostionEffects::play)
      .Field("rbAll", &ExplostionEffects::rbAll)
      .Field("Aeroplane_Mesh", &ExplostionEffects::Aeroplane_Mesh)
      .Field("changeMat", &ExplostionEffects::changeMat)
      .Op("Enable_bool", &ExplostionEffects::Enable_bool)
      .Op("Disable_Animator", &ExplostionEffects::Disable_Animator)
      .Op("RigidBody_Disable", &ExplostionEffects::RigidBody_Disable)
      .Op("Aeroplane_mat", &ExplostionEffects::Aeroplane_mat)
      .Op("PressedBomb", &ExplostionEffects::PressedBomb);
}
