#include "platform/physics/ContactTracker.hpp"

#include "platform/engine/core/SceneObject.hpp"
#include "platform/physics/BoxOverlap.hpp"
#include "platform/physics/BulletMath.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/Contact.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/physics/RigidBody.hpp"

#include <BulletCollision/BroadphaseCollision/btCollisionAlgorithm.h>
#include <BulletCollision/BroadphaseCollision/btDispatcher.h>
#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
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
  unheard_ = {};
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
  const btManifoldPoint& pt = m.getContactPoint(p);
  AddTouch(c0, c1, FromBt(pt.getPositionWorldOnB()), FromBt(pt.m_normalWorldOnB));
}

void ContactTracker::AddTouch(Collider* c0, Collider* c1, Vec3 point, Vec3 normal) {
  if (!c0 || !c1 || c0 == c1) return;
  Touch t{c0->serial_, c1->serial_, c0, c1, point, normal, 0};
  if (t.a > t.b) {
    std::swap(t.a, t.b);
    std::swap(t.ca, t.cb);
    t.normal = -t.normal;  // Bullet's normal points from body1 towards body0
  }
  // Consecutive points of one manifold mostly name the same pair.
  if (!touches_.empty() && touches_.back().a == t.a && touches_.back().b == t.b) return;
  if (unheard_.a == t.a && unheard_.b == t.b) return;
  if (!Heard(*t.ca, *t.cb)) {
    unheard_ = {t.a, t.b};
    return;
  }
  t.raw = static_cast<uint32_t>(touches_.size());
  touches_.push_back(t);
}

void ContactTracker::NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                                  const btDispatcherInfo& info) {
  auto* o0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  auto* o1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  Collider* c0 = PhysicsWorld::ColliderOf(o0, 0);
  Collider* c1 = PhysicsWorld::ColliderOf(o1, 0);
  const bool zone =
      (c0 && c0->zone_ && PhysicsWorld::SinglePart(o0)) || (c1 && c1->zone_ && PhysicsWorld::SinglePart(o1));
  if (!g_listening || !zone || o0->getCollisionShape()->getShapeType() != BOX_SHAPE_PROXYTYPE ||
      o1->getCollisionShape()->getShapeType() != BOX_SHAPE_PROXYTYPE) {
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
    return;
  }
  // A zone against a box only asks whether they overlap: no contact points. The pair's spare
  // field keeps the answer of the last test, so that, as for solids, a pair is heard when it
  // starts to overlap in any substep and when it overlaps at the step's end.
  // 0: not tested here yet, 1: apart, 2: overlapping.
  const bool was = pair.m_internalTmpValue == 2;
  bool overlap = was;  // two things at rest are not tested again and keep what they had
  if (pair.m_internalTmpValue == 0 && pair.m_algorithm) {
    // Points the library found before (outside a step) would stand for ever.
    btManifoldArray lists;
    pair.m_algorithm->getAllContactManifolds(lists);
    for (int i = 0; i < lists.size(); ++i) lists[i]->clearManifold();
  }
  if (dispatcher.needsCollision(o0, o1)) {
    // The pair still gets its (empty) contact list when and as the library would make it: the
    // lists' order is the order the solver meets the solids' contacts in, so results stay as
    // they were.
    if (!pair.m_algorithm) {
      btCollisionObjectWrapper w0(nullptr, o0->getCollisionShape(), o0, o0->getWorldTransform(), -1, -1);
      btCollisionObjectWrapper w1(nullptr, o1->getCollisionShape(), o1, o1->getWorldTransform(), -1, -1);
      pair.m_algorithm = dispatcher.findAlgorithm(&w0, &w1, nullptr, BT_CONTACT_POINT_ALGORITHMS);
    }
    const auto* b0 = static_cast<const btBoxShape*>(o0->getCollisionShape());
    const auto* b1 = static_cast<const btBoxShape*>(o1->getCollisionShape());
    // Like a contact point, an overlap begins when the boxes meet and holds until they are
    // further apart than a touch.
    const btScalar grow = was ? kTouchDistance * 0.5f : 0;
    const btVector3 g(grow, grow, grow);
    overlap = BoxesOverlap(o0->getWorldTransform(), b0->getHalfExtentsWithMargin() + g, o1->getWorldTransform(),
                           b1->getHalfExtentsWithMargin() + g);
  }
  pair.m_internalTmpValue = overlap ? 2 : 1;
  if (!overlap || (was && !g_listening->finalSubstep_)) return;
  const btVector3 p0 = o0->getWorldTransform().getOrigin(), p1 = o1->getWorldTransform().getOrigin();
  const btVector3 apart = p0 - p1;
  // A zone's calls carry no point; the centres stand in.
  g_listening->AddTouch(c0, c1, FromBt((p0 + p1) * 0.5f),
                        apart.length2() > SIMD_EPSILON ? FromBt(apart.normalized()) : Vec3::Up());
}

bool ContactTracker::Heard(const Collider& a, const Collider& b) {
  const bool zone = a.zone_ || b.zone_;
  auto listens = [zone](const SceneObject& o) {
    for (const auto& c : o.Components())
      if (zone ? c->Type().zoneHooks : c->Type().contactHooks) return true;
    return false;
  };
  auto side = [&](const Collider& c) {
    if (listens(c.Owner())) return true;
    const RigidBody* body = c.body_;
    return body && &body->Owner() != &c.Owner() && listens(body->Owner());
  };
  return side(a) || side(b);
}

void ContactTracker::Collect(btDispatcher& dispatcher) {
  EndSubsteps();
  unheard_ = {};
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
