#include "gameplay/TriggerDM.hpp"

#include "platform/engine/core/SceneObject.hpp"
#include "platform/physics/Collider.hpp"

namespace {
constexpr float kSomeDelaySeconds = 5;

// The collider's object or the object of the body it moves with carries the tag.
bool Tagged(const rr::Collider& c, const char* tag) {
  if (c.Owner().CompareTag(tag)) return true;
  const rr::SceneObject* body = c.BodyObject();
  return body && body->CompareTag(tag);
}
}  // namespace

void TriggerDM::OnZoneEnter(rr::Collider& other) {
  if (Tagged(other, "Player")) Schedule("SomeDelay", kSomeDelaySeconds);
}

void TriggerDM::SomeDelay() {}

void TriggerDM::Reflect(rr::TypeBuilder<TriggerDM>& t) { t.Op("SomeDelay", &TriggerDM::SomeDelay); }
