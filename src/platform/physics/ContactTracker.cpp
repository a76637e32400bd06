#include "platform/physics/ContactTracker.hpp"

#include "platform/engine/core/SceneObject.hpp"
#include "platform/physics/BulletMath.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/Contact.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/physics/RigidBody.hpp"

#include <BulletCollision/BroadphaseCollision/btDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>

namespace rr {

namespace {
// Bullet's contact-started notice is one process-wide hook; the tracker of the stepping world
// holds it while its step runs.
ContactTracker* g_listening = nullptr;
}  // namespace

ContactTracker::~ContactTracker() {
  if (g_listening == this) {
    g_listening = nullptr;
    gContactStartedCallback = nullptr;
  }
}

void ContactTracker::BeginStep() {
  touches_.clear();
  g_listening = this;
  gContactStartedCallback = &ContactTracker::Started;
}

void ContactTracker::EndSubsteps() {
  if (g_listening == this) {
    g_listening = nullptr;
    gContactStartedCallback = nullptr;
  }
}

void ContactTracker::Started(btPersistentManifold* const& manifold) {
  // A pair that starts touching inside the step may part again before its end.
  if (g_listening && manifold->getNumContacts() > 0) g_listening->Add(*manifold, 0);
}

void ContactTracker::Add(const btPersistentManifold& m, int p) {
  const btManifoldPoint& pt = m.getContactPoint(p);
  if (pt.getDistance() > kTouchDistance) return;
  AddPair(PhysicsWorld::ColliderOf(m.getBody0(), pt.m_index0), PhysicsWorld::ColliderOf(m.getBody1(), pt.m_index1), m,
          p);
}

void ContactTracker::AddPair(Collider* c0, Collider* c1, const btPersistentManifold& m, int p) {
  if (!c0 || !c1 || c0 == c1) return;
  const btManifoldPoint& pt = m.getContactPoint(p);
  Touch t{c0->serial_, c1->serial_, c0, c1, FromBt(pt.getPositionWorldOnB()), FromBt(pt.m_normalWorldOnB), 0};
  if (t.a > t.b) {
    std::swap(t.a, t.b);
    std::swap(t.ca, t.cb);
    t.normal = -t.normal;  // Bullet's normal points from body1 towards body0
  }
  // Consecutive points of one manifold mostly name the same pair.
  if (!touches_.empty() && touches_.back().a == t.a && touches_.back().b == t.b) return;
  t.raw = static_cast<uint32_t>(touches_.size());
  touches_.push_back(t);
}

void ContactTracker::Collect(btDispatcher& dispatcher) {
  EndSubsteps();
  const int n = dispatcher.getNumManifolds();
  for (int i = 0; i < n; ++i) {
    const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const int points = m->getNumContacts();
    if (points == 0) continue;
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    if (PhysicsWorld::SinglePart(o0) && PhysicsWorld::SinglePart(o1)) {
      // One pair for the whole manifold: the first point close enough stands for it.
      for (int p = 0; p < points; ++p)
        if (m->getContactPoint(p).getDistance() <= kTouchDistance) {
          AddPair(PhysicsWorld::ColliderOf(o0, 0), PhysicsWorld::ColliderOf(o1, 0), *m, p);
          break;
        }
      continue;
    }
    for (int p = 0; p < points; ++p) Add(*m, p);
  }
}

void ContactTracker::BuildRecords() {
  sorted_ = touches_;
  std::sort(sorted_.begin(), sorted_.end());
  sorted_.erase(std::unique(sorted_.begin(), sorted_.end(),
                            [](const Touch& x, const Touch& y) { return x.a == y.a && x.b == y.b; }),
                sorted_.end());
  records_.clear();
  records_.reserve(sorted_.size() * 2);
  for (const Touch& t : sorted_) {
    const bool zone = t.ca->zone_ || t.cb->zone_;
    for (int side = 0; side < 2; ++side) {
      Collider* own = side == 0 ? t.ca : t.cb;
      Collider* other = side == 0 ? t.cb : t.ca;
      SceneObject* otherObject = &other->Owner();
      const uint64_t otherKey = other->objectKey_;
      auto add = [&](SceneObject* recipient, uint64_t key, bool bodySide) {
        if (recipient == otherObject) return;
        records_.push_back({key, otherKey, zone, t.raw, side == 1, bodySide, Ref<SceneObject>(recipient),
                            Ref<SceneObject>(otherObject), Ref<Collider>(own), Ref<Collider>(other), t.point,
                            side == 0 ? t.normal : -t.normal});
      };
      add(&own->Owner(), own->objectKey_, false);
      if (RigidBody* b = own->body_; b && &b->Owner() != &own->Owner()) add(&b->Owner(), b->objectKey_, true);
    }
  }
  // Stable: the first touch of a pair of objects (lowest serials) stands for the pair.
  std::stable_sort(records_.begin(), records_.end());
  records_.erase(
      std::unique(records_.begin(), records_.end(), [](const Record& x, const Record& y) { return x.SameKey(y); }),
      records_.end());
}

void ContactTracker::Deliver() {
  deliverEpoch_ = leaves_;
  // In a settled scene the pairs, and the order Bullet lists them in, do not change from step
  // to step: the records stand, only their points move.
  bool same = valid_ && touches_.size() == lastTouches_.size();
  for (size_t i = 0; same && i < touches_.size(); ++i)
    same = touches_[i].a == lastTouches_[i].a && touches_[i].b == lastTouches_[i].b;
  if (same) {
    for (Record& r : records_) {
      const Touch& t = touches_[r.touch];
      r.point = t.point;
      r.normal = r.flip ? -t.normal : t.normal;
    }
    lastTouches_.swap(touches_);
    for (const Record& r : records_)
      if (!AtRest(lastTouches_[r.touch])) Call(r, Phase::Stay, &lastTouches_[r.touch]);
    return;
  }

  previous_.swap(records_);
  BuildRecords();
  lastTouches_.swap(touches_);
  valid_ = true;
  // Callbacks may disable colliders, which only marks the tracker for a rebuild next step.
  const std::vector<Record> before = std::move(previous_);
  previous_.clear();
  size_t i = 0, j = 0;
  while (i < before.size() || j < records_.size()) {
    if (j == records_.size() || (i < before.size() && before[i] < records_[j])) {
      Call(before[i++], Phase::Exit, nullptr);
    } else if (i == before.size() || records_[j] < before[i]) {
      Call(records_[j], Phase::Enter, &lastTouches_[records_[j].touch]);
      ++j;
    } else {
      if (!AtRest(lastTouches_[records_[j].touch])) Call(records_[j], Phase::Stay, &lastTouches_[records_[j].touch]);
      ++i, ++j;
    }
  }
}

bool ContactTracker::AtRest(const Touch& t) {
  // Two bodies asleep (or asleep on something static) have nothing new to tell: their pair
  // stays, but they get no stay calls until one of them wakes.
  auto still = [](const Collider* c) { return !c->body_ || c->body_->IsAsleep(); };
  return still(t.ca) && still(t.cb);
}

void ContactTracker::Call(const Record& r, Phase phase, const Touch* t) {
  // An enter or a stay comes with this step's touch, whose colliders are in the simulation: their
  // objects can only be freed after they leave it, so while nothing leaves, plain pointers hold.
  // An exit's colliders may have left already: it goes by handles, looked up after every call.
  bool trusted = t && leaves_ == deliverEpoch_;
  SceneObject* recipient;
  Collider* own;
  Collider* other;
  auto lookUp = [&] {
    recipient = r.recipient.Get();
    own = r.own.Get();
    other = r.otherCollider.Get();
    return recipient && other;
  };
  if (trusted) {
    own = r.flip ? t->cb : t->ca;
    other = r.flip ? t->ca : t->cb;
    recipient = r.bodySide ? &own->body_->Owner() : &own->Owner();
  } else if (!lookUp()) {
    return;
  }
  if (!recipient->ActiveInHierarchy()) return;
  Contact contact;
  auto fill = [&] {
    if (r.zone) return;
    contact.collider = other;
    contact.object = &other->Owner();
    contact.body = other->AttachedBody();
    contact.ownCollider = own;
    contact.ownBody = own ? own->AttachedBody() : nullptr;
    contact.point = r.point;
    contact.normal = r.normal;
    contact.atImpact = phase == Phase::Enter;
  };
  fill();
  for (size_t k = 0; k < recipient->Components().size(); ++k) {
    Component* c = recipient->Components()[k].get();
    // Only types that listen get called (most components on a crate or the ground do not).
    if (r.zone ? !c->Type().zoneHooks : !c->Type().contactHooks) continue;
    if (!c->IsActiveAndEnabled()) continue;
    if (r.zone) {
      switch (phase) {
        case Phase::Enter: c->OnZoneEnter(*other); break;
        case Phase::Stay: c->OnZoneStay(*other); break;
        case Phase::Exit: c->OnZoneExit(*other); break;
      }
    } else {
      switch (phase) {
        case Phase::Enter: c->OnContactEnter(contact); break;
        case Phase::Stay: c->OnContactStay(contact); break;
        case Phase::Exit: c->OnContactExit(contact); break;
      }
    }
    if (trusted && leaves_ == deliverEpoch_) continue;
    trusted = false;
    if (!lookUp()) return;
    fill();
  }
}

void ContactTracker::Clear() {
  touches_.clear();
  lastTouches_.clear();
  sorted_.clear();
  records_.clear();
  previous_.clear();
  valid_ = false;
}

}  // namespace rr
