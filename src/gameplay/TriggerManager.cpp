/*
 * Passes zone and contact callbacks through a match test and the latches hasEnter and hasStay,
 * then raises the wired events. Stays and exits of both sorts share Stay and Exit; the two enter
 * callbacks differ because they take the speed from different places and only a contact schedules
 * Reset. RemoveLater follows each raised event, after the listeners have been invoked.
 */
#include "gameplay/TriggerManager.hpp"

#include "platform/engine/core/Log.hpp"
#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/core/World.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/Contact.hpp"
#include "platform/physics/RigidBody.hpp"
#include "world/DestructionEffect.hpp"

namespace {

constexpr float kCollisionResetSeconds = 0.7f;
constexpr const char* kHeartTag = "heart";

}  // namespace

// Replaces any value set through the reflected field. Null here turns heart pickup off.
void TriggerManager::OnStart() { destructionEffect = Owner().GetComponent<DestructionEffect>(); }

bool TriggerManager::Matches(const rr::SceneObject& object) const {
  for (const std::string& tag : tags)
    if (object.Tag() == tag) return true;
  // An empty reference gives null, which equals no object's address, so it matches nothing.
  for (const auto& o : tagObjects)
    if (o.Get() == &object) return true;
  return false;
}

bool TriggerManager::MatchesCollider(const rr::Collider& other) const {
  if (Matches(other.Owner())) return true;
  const rr::SceneObject* body = other.BodyObject();
  return body && Matches(*body);
}

void TriggerManager::TakeHeart(rr::Collider& other) {
  if (!destructionEffect) return;
  rr::SceneObject* heart = &other.Owner();
  // The heart's tag may sit on the collider's own object or on its body's; the one that carries it
  // is switched off.
  if (!heart->CompareTag(kHeartTag)) heart = other.BodyObject();
  if (!heart || !heart->CompareTag(kHeartTag)) return;
  destructionEffect->IncreaseHealth();
  heart->SetActive(false);
}

void TriggerManager::RemoveLater() {
  // Each event schedules its own removal: with a delay of 5, an entry at 1 s and an exit at 3 s
  // give 6 s and 8 s, and the object goes at 6 s.
  if (!can_uselater) rr::World::Current().Destroy(&Owner(), delay);
}

void TriggerManager::OnZoneEnter(rr::Collider& other) {
  // Comes before the match and latch tests, so a heart heals even while the zone is latched by
  // something else.
  TakeHeart(other);
  if (!MatchesCollider(other) || hasEnter) return;
  bool fire = true;
  if (speedBaseCollisions) {
    const rr::RigidBody* body = other.AttachedBody();
    // A collider without a body counts as standing still, so it cannot pass a threshold of 0 or
    // more.
    const float speed = body ? rr::Length(body->Velocity()) : 0.0f;
    rr::Log::Info("Speed-Based Trigger Detected. Speed: {0}", speed);
    fire = speed > speedThreshold;
    if (fire)
      rr::Log::Info("Speed-Based Trigger Detected. Speed: {0}, speedThreshold: {1}, Scaled Effect: {2}", speed,
                    speedThreshold, speed * collisionSpeedMultiplier);
  }
  if (fire) {
    onEnterEvent.Invoke();
    RemoveLater();
  }
  // Latched even when too slow: with a threshold of 5, an object entering at 5 and speeding up to
  // 9 inside raises nothing until the latch is cleared.
  hasEnter = true;
}

void TriggerManager::OnZoneStay(rr::Collider& other) { Stay(other); }

void TriggerManager::OnZoneExit(rr::Collider& other) { Exit(other); }

void TriggerManager::OnContactEnter(const rr::Contact& contact) {
  if (!MatchesCollider(*contact.collider) || hasEnter) return;
  if (speedBaseCollisions) {
    const float speed = rr::Length(contact.RelativeVelocity());
    rr::Log::Info("Speed-Based Collision Detected. Speed: {0}", speed);
    if (speed <= speedThreshold) {
      hasEnter = true;
      // A bump that is too slow also blocks further ones, but just for this time, even if no
      // contact end arrives.
      Schedule("Reset", kCollisionResetSeconds);
      return;
    }
    rr::Log::Info("Speed-Based Collision Detected. Speed: {0}, speedThreshold: {1}, Scaled Effect: {2}", speed,
                  speedThreshold, speed * collisionSpeedMultiplier);
  }
  onEnterEvent.Invoke();
  RemoveLater();
  hasEnter = true;
  // Reset clears hasStay too, so a contact lasting beyond this time can raise onStayEvent again.
  Schedule("Reset", kCollisionResetSeconds);
}

void TriggerManager::OnContactStay(const rr::Contact& contact) { Stay(*contact.collider); }

void TriggerManager::OnContactExit(const rr::Contact& contact) { Exit(*contact.collider); }

void TriggerManager::Stay(const rr::Collider& other) {
  if (!MatchesCollider(other) || hasStay) return;
  onStayEvent.Invoke();
  hasStay = true;
  RemoveLater();
}

void TriggerManager::Exit(const rr::Collider& other) {
  // The enter latch is not consulted: a matching exit raises onExitEvent even if its entry was
  // ignored, and clears both latches even if another matching object is still inside.
  if (!MatchesCollider(other)) return;
  onExitEvent.Invoke();
  hasEnter = false;
  hasStay = false;
  RemoveLater();
}

void TriggerManager::Reset() {
  hasEnter = false;
  hasStay = false;
}

void TriggerManager::Reflect(rr::TypeBuilder<TriggerManager>& t) {
  t.Field("tags", &TriggerManager::tags)
      .Field("tagObjects", &TriggerManager::tagObjects)
      .Field("delay", &TriggerManager::delay)
      .Field("can_uselater", &TriggerManager::can_uselater)
      .Field("speedBaseCollisions", &TriggerManager::speedBaseCollisions)
      .Field("speedThreshold", &TriggerManager::speedThreshold)
      .Field("collisionSpeed", &TriggerManager::collisionSpeed)
      .Field("collisionSpeedMultiplier", &TriggerManager::collisionSpeedMultiplier)
      .Field("onEnterEvent", &TriggerManager::onEnterEvent)
      .Field("onStayEvent", &TriggerManager::onStayEvent)
      .Field("onExitEvent", &TriggerManager::onExitEvent)
      .Field("beforeDestroyEvent", &TriggerManager::beforeDestroyEvent)
      .Field("destructionEffect", &TriggerManager::destructionEffect)
      .Field("hasEnter", &TriggerManager::hasEnter)
      .Field("hasStay", &TriggerManager::hasStay)
      .Op("Reset", &TriggerManager::Reset);
}
