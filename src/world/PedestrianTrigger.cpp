/*
 * Turns zone and collision callbacks into enter, stay and exit events for objects with the chosen
 * tag. The six callbacks pass their collider through Counted and then share Enter, Stay and Exit,
 * which keep a contact count per visitor in inside_. hasEnter and hasStay belong to the relay as a
 * whole, not to one visitor.
 */
#include "world/PedestrianTrigger.hpp"

#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/core/World.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/Contact.hpp"

#include <algorithm>

rr::SceneObject* PedestrianTrigger::Counted(const rr::Collider& other) const {
  if (other.Owner().CompareTag(tag)) return &other.Owner();
  rr::SceneObject* body = other.BodyObject();
  return body && body->CompareTag(tag) ? body : nullptr;
}

void PedestrianTrigger::RemoveLater() {
  // The latch makes the first event decide the time: with a delay of 2, an enter at 10 s removes
  // the object at 12 s, and an exit at 11 s does not postpone it.
  if (can_uselater || removalScheduled_) return;
  removalScheduled_ = true;
  rr::World::Current().Destroy(&Owner(), static_cast<float>(std::max(delay, int32_t{0})));
}

void PedestrianTrigger::Enter(rr::SceneObject* who) {
  if (!who) return;
  auto it = std::find_if(inside_.begin(), inside_.end(), [&](const Visitor& v) { return v.object.Get() == who; });
  // A zone contact and a collision of one truck bring its count to 2; the first exit lowers it to
  // 1 and returns, the second ends the visit.
  if (it == inside_.end()) inside_.push_back({who, 1});
  else ++it->contacts;
  // The contact is counted before this return, so the matching exit still finds its entry.
  if (hasEnter) return;
  hasEnter = true;
  onEnterEvent.Invoke();
  RemoveLater();
}

void PedestrianTrigger::Stay(rr::SceneObject* who) {
  if (!who || hasStay) return;
  hasStay = true;
  onStayEvent.Invoke();
  RemoveLater();
}

void PedestrianTrigger::Exit(rr::SceneObject* who) {
  if (!who) return;
  auto it = std::find_if(inside_.begin(), inside_.end(), [&](const Visitor& v) { return v.object.Get() == who; });
  if (it != inside_.end()) {
    if (--it->contacts > 0) return;  // still in the zone, or still touching
    inside_.erase(it);
  }
  hasEnter = false;
  hasStay = false;
  onExitEvent.Invoke();
  RemoveLater();
}

void PedestrianTrigger::FixedUpdate() {
  // An object destroyed or switched off inside leaves no exit contact behind: end its visit here.
  for (size_t i = 0; i < inside_.size();) {
    rr::SceneObject* o = inside_[i].object.Get();
    if (o && o->ActiveInHierarchy()) {
      ++i;
      continue;
    }
    // The index stays put, because the next visitor slides into the freed place. The entry goes
    // before the event is raised, so listeners run with the visit already closed.
    inside_.erase(inside_.begin() + static_cast<std::ptrdiff_t>(i));
    hasEnter = false;
    hasStay = false;
    onExitEvent.Invoke();
    RemoveLater();
  }
}

void PedestrianTrigger::OnZoneEnter(rr::Collider& other) { Enter(Counted(other)); }
void PedestrianTrigger::OnZoneStay(rr::Collider& other) { Stay(Counted(other)); }
void PedestrianTrigger::OnZoneExit(rr::Collider& other) { Exit(Counted(other)); }
void PedestrianTrigger::OnContactEnter(const rr::Contact& c) {
  if (c.collider) Enter(Counted(*c.collider));
}
void PedestrianTrigger::OnContactStay(const rr::Contact& c) {
  if (c.collider) Stay(Counted(*c.collider));
}
void PedestrianTrigger::OnContactExit(const rr::Contact& c) {
  if (c.collider) Exit(Counted(*c.collider));
}

void PedestrianTrigger::Reflect(rr::TypeBuilder<PedestrianTrigger>& t) {
  t.Field("delay", &PedestrianTrigger::delay)
      .Field("can_uselater", &PedestrianTrigger::can_uselater)
      .Field("tag", &PedestrianTrigger::tag)
      .Field("onEnterEvent", &PedestrianTrigger::onEnterEvent)
      .Field("onStayEvent", &PedestrianTrigger::onStayEvent)
      .Field("onExitEvent", &PedestrianTrigger::onExitEvent)
      .Field("hasEnter", &PedestrianTrigger::hasEnter)
      .Field("hasStay", &PedestrianTrigger::hasStay);
}
