// How components map onto Bullet:
//   - a RigidBody is one btRigidBody whose shape holds the solid colliders bound to it (the
//     shape itself when there is one collider at the body's origin, a compound otherwise); the
//     body's origin is its centre of mass;
//   - a collider without a body is a static btCollisionObject; a zone is an object without
//     contact response, static on its own or kinematic following its body every substep;
//   - each Bullet object's user pointer names its component, the user index says which kind.
// Which pairs Bullet looks at is decided by one filter: never two parts of one body, never two
// things without a body, and two solids only when one of them is dynamic.
#include "platform/physics/PhysicsWorld.hpp"

#include "platform/engine/core/Log.hpp"
#include "platform/engine/core/SceneObject.hpp"
#include "platform/physics/BulletMath.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/RigidBody.hpp"
#include "platform/physics/ShapeData.hpp"
#include "platform/physics/StepListener.hpp"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>
#include <cmath>

namespace rr {

namespace {

// The user index must be compared with these two tags before the user pointer is cast, since the
// pointer alone cannot tell a RigidBody from a Collider. The pair filter refuses an object
// carrying neither tag, ray tests skip it, and ColliderOf and BodyOf answer null for it.
constexpr int kBodyTag = 0x52520001;
constexpr int kColliderTag = 0x52520002;

// RigidBody warnings (bit 1 is the component's own NaN warning).
constexpr uint8_t kWarnMass = 2, kWarnNoCollider = 4, kWarnPose = 8, kWarnRange = 16;
// Collider warnings.
constexpr uint8_t kWarnShape = 1, kWarnMeshOnDynamic = 2;

// Limit per axis for a body's position, tested in both directions: SyncBodies refuses a game move
// beyond it, and WriteBack stops a body that the simulation carried beyond it.
constexpr float kFarAway = 1e6f;

// Keeps the list sorted by ascending serial and free of duplicates. The binary search relies on
// the list already being sorted and on the item having its serial, so Register assigns the serial
// first. Inserting serial 7 into 2, 5, 9 puts it before 9; inserting it again changes nothing.
template <class T>
void InsertBySerial(std::vector<T*>& v, T* item) {
  auto it =
      std::lower_bound(v.begin(), v.end(), item, [](const T* a, const T* b) { return a->Serial() < b->Serial(); });
  if (it == v.end() || *it != item) v.insert(it, item);
}

// Removes by pointer and keeps the order of the rest, so a list sorted by serial stays sorted. An
// item that is not in the list is no error; Unregister relies on this when it clears the pending
// lists without asking whether the component was pending.
template <class T>
void Erase(std::vector<T*>& v, T* item) {
  v.erase(std::remove(v.begin(), v.end(), item), v.end());
}

// Tells whether a part sits so close to the body's origin that no compound is needed. The offset
// must be under 1e-6 in length. The absolute value of w is used because q and -q are the same
// turn; w within 1e-6 of 1 allows a turn of about 0.16 degrees.
bool IsIdentity(const btTransform& t) {
  const btQuaternion q = t.getRotation();
  return t.getOrigin().length2() < 1e-12f && std::fabs(std::fabs(q.w()) - 1) < 1e-6f;
}

// The resulting pose holds a rotation and a position but no scale. That is why the callers hand
// LossyScale to ShapeData::Build separately and rebuild the shape when the scale changes.
btTransform PoseOf(const Transform& t, Vec3 localOffset) {
  return btTransform(ToBt(t.Rotation()), ToBt(t.TransformPoint(localOffset)));
}

// The newest transform version from `o` up its parent chain, short of `stop` (to the root when
// null). It changes whenever the pose of `o` relative to `stop` (or the world) may have, be it
// `o` or a parent that moved, turned, grew or took another parent. Right after a write to `o`
// it is `o`'s own version, the newest of all.
uint64_t ChainVersion(const SceneObject& o, const SceneObject* stop = nullptr) {
  // With versions 12 on `o`, 40 on its parent and 7 on the root, the result is 40; with the parent
  // as `stop` it is 12. When `o` is itself `stop` the loop never runs and the result is 0.
  uint64_t v = 0;
  for (const SceneObject* p = &o; p && p != stop; p = p->Parent()) v = std::max(v, p->transform.Version());
  return v;
}

// Locked axes (x, y, z of motion, then of turning) get a factor of 0 and lose their speed.
void ApplyLocks(btRigidBody& r, const bool (&locks)[6]) {
  // The factors keep the solver from pushing along a locked axis, but they do not touch speed the
  // body already has. The velocities are therefore multiplied by the same factors, which zeroes
  // the locked components and leaves the others as they were.
  btVector3 linear(locks[0] ? 0 : 1, locks[1] ? 0 : 1, locks[2] ? 0 : 1);
  btVector3 angular(locks[3] ? 0 : 1, locks[4] ? 0 : 1, locks[5] ? 0 : 1);
  r.setLinearFactor(linear);
  r.setAngularFactor(angular);
  r.setLinearVelocity(r.getLinearVelocity() * linear);
  r.setAngularVelocity(r.getAngularVelocity() * angular);
}

// Fast small bodies sweep instead of jumping through thin geometry.
void SetSweep(btRigidBody& r, const btCollisionShape& shape) {
  // Works from the half extents of the shape's bounds. A box of 2 x 1 x 0.2 has half extents of
  // about 1, 0.5 and 0.1, so Bullet starts sweeping once the body moves more than about 0.1 in a
  // substep, using a sphere of radius 0.05 that fits inside the thinnest side.
  btVector3 lo, hi;
  shape.getAabb(btTransform::getIdentity(), lo, hi);
  btVector3 ext = (hi - lo) * 0.5f;
  btScalar smallest = std::min({ext.x(), ext.y(), ext.z()});
  r.setCcdMotionThreshold(smallest);
  r.setCcdSweptSphereRadius(smallest * 0.5f);
}

}  // namespace

// Decides which pairs of Bullet objects are worth a narrow-phase test.
struct PairFilter : btOverlapFilterCallback {
  // What the filter needs to know of one object. `body` stays null for scenery, and `ours` left
  // false makes the filter refuse the pair whatever the other fields say.
  struct Side {
    bool ours = false, zone = false, dynamic = false;
    const RigidBody* body = nullptr;
  };
  // Reads the state of the last build (applied_, zone_, hasSolids_), not the public settings,
  // which may have changed since. The broadphase can ask as soon as an object is added, so
  // Rebuild, AddBodyZone and BuildStatic set these fields before they add theirs.
  static Side Classify(const btCollisionObject* o) {
    Side s;
    if (o->getUserIndex() == kBodyTag) {
      auto* b = static_cast<const RigidBody*>(o->getUserPointer());
      s.ours = true;
      s.body = b;
      s.dynamic = !b->applied_.kinematic;
      // A body with only zones has no solid of its own to meet anything with.
      if (!b->hasSolids_) s.ours = false, s.body = nullptr;
    } else if (o->getUserIndex() == kColliderTag) {
      auto* c = static_cast<const Collider*>(o->getUserPointer());
      s.ours = true;
      s.zone = c->zone_;
      s.body = c->body_;
      s.dynamic = c->body_ && !c->body_->applied_.kinematic;
    }
    return s;
  }
  // The order of the tests matters. Zones are let through before the debris and dynamic tests, so
  // a zone on a debris body still notices other debris, and a zone on a kinematic body notices
  // scenery. Of the solids left, debris against debris is dropped, while debris against a static
  // floor passes because one side is dynamic.
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    Side a = Classify(static_cast<const btCollisionObject*>(p0->m_clientObject));
    Side b = Classify(static_cast<const btCollisionObject*>(p1->m_clientObject));
    if (!a.ours || !b.ours) return false;
    if (a.body && a.body == b.body) return false;
    if (!a.body && !b.body) return false;
    if (a.zone || b.zone) return true;
    if (a.body && b.body && a.body->applied_.debris && b.body->applied_.debris) return false;
    return a.dynamic || b.dynamic;
  }
};

// The dispatcher and the dynamics world are built on plain pointers to the earlier parts, so the
// parts are created in order of dependence. The filter is installed before any object can be
// added, so no pair is ever formed without it.
PhysicsWorld::PhysicsWorld(World& world) : owner_(world) {
  config_ = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
  dispatcher_->setNearCallback(&ContactTracker::NearCallback);
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  dynamics_ = std::make_unique<StepWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
  filter_ = std::make_unique<PairFilter>();
  dynamics_->getPairCache()->setOverlapFilterCallback(filter_.get());
  dynamics_->setGravity(ToBt(gravity_));
  // Only awake objects move; whatever the game moves gets its bounds updated where it is moved.
  dynamics_->setForceUpdateAllAabbs(false);
  // Stands in as the shape of a body that has no solid parts, because Bullet needs some shape on a
  // rigid body. SetUpBody marks such a body as having no contact response, and PairFilter refuses
  // its pairs, so the sphere never collides.
  placeholder_ = std::make_unique<btSphereShape>(0.05f);
}

PhysicsWorld::~PhysicsWorld() {
  // Components normally leave before the world's systems go; detach whatever is left.
  for (RigidBody* b : std::vector<RigidBody*>(bodies_)) Unregister(*b);
  // Unregistering a body does not drop its colliders but puts them back on the pending list, so
  // that list has to be emptied last. The loops walk copies because Unregister erases from the
  // list being walked.
  for (Collider* c : std::vector<Collider*>(statics_)) Unregister(*c);
  for (Collider* c : std::vector<Collider*>(pendingColliders_)) Unregister(*c);
}

// Returns the world's physics system, adding one on first use; the world owns it from then on. The
// raw pointer is taken before the move, which leaves `p` empty. Use Find to ask without creating.
PhysicsWorld& PhysicsWorld::Of(World& world) {
  if (auto* p = world.GetSystem<PhysicsWorld>()) return *p;
  auto p = std::make_unique<PhysicsWorld>(world);
  PhysicsWorld* raw = p.get();
  world.AddSystem(std::move(p));
  return *raw;
}

PhysicsWorld* PhysicsWorld::Find(const World& world) { return world.GetSystem<PhysicsWorld>(); }

PhysicsWorld& PhysicsWorld::Current() { return Of(World::Current()); }

// A gravity that is not finite is ignored and the former one stays. Bodies that SetUpBody flagged
// with BT_DISABLE_WORLD_GRAVITY are not affected by the call into Bullet.
void PhysicsWorld::SetGravity(Vec3 g) {
  if (!IsFinite(g)) return;
  gravity_ = g;
  dynamics_->setGravity(ToBt(g));
}

// 0 or a negative count becomes 1 and 100 becomes 16. The lower bound also keeps PhysicsStep from
// dividing dt by zero.
void PhysicsWorld::SetSubsteps(int n) { substeps_ = std::clamp(n, 1, 16); }

// `warned` is the component's own set of bits, so each kind of warning is logged once per
// component. With `warned` at 4, bit 8 logs and leaves 12, and bit 8 again returns at once. Bodies
// and colliders keep separate sets, so their bit values may overlap.
void PhysicsWorld::WarnOnce(uint8_t& warned, uint8_t bit, const std::string& text) {
  if (warned & bit) return;
  warned |= bit;
  Log::Warn(text);
}

// Maps a hit on a Bullet object back to the collider behind it. With a compound, `part` is the
// child index, which matches the index in partColliders_; without one the body's single collider
// is returned and `part` is ignored. Callers must expect null: for a body without solids, for a
// part number out of range, and for a part whose collider was unbound since the last rebuild.
Collider* PhysicsWorld::ColliderOf(const btCollisionObject* o, int part) {
  if (o->getUserIndex() == kColliderTag) return static_cast<Collider*>(o->getUserPointer());
  if (o->getUserIndex() != kBodyTag) return nullptr;
  auto* b = static_cast<RigidBody*>(o->getUserPointer());
  const auto& parts = b->partColliders_;
  if (parts.empty()) return nullptr;
  if (!b->compound_) return parts[0];
  return part >= 0 && static_cast<size_t>(part) < parts.size() ? parts[static_cast<size_t>(part)] : nullptr;
}

// True when a part number says nothing about which collider was hit. That covers objects that are
// not bodies, as well as bodies whose one part is used directly as their shape.
bool PhysicsWorld::SinglePart(const btCollisionObject* o) {
  return o->getUserIndex() != kBodyTag || !static_cast<const RigidBody*>(o->getUserPointer())->compound_;
}

// For a collider's own object this is the body it is bound to, so a zone on a body yields that
// body and scenery yields null.
RigidBody* PhysicsWorld::BodyOf(const btCollisionObject* o) {
  if (o->getUserIndex() == kBodyTag) return static_cast<RigidBody*>(o->getUserPointer());
  if (o->getUserIndex() == kColliderTag) return static_cast<Collider*>(o->getUserPointer())->body_;
  return nullptr;
}

size_t PhysicsWorld::BodiesInSimulation() const {
  return static_cast<size_t>(std::count_if(bodies_.begin(), bodies_.end(), [](auto* b) { return b->inSimulation_; }));
}

// ---------------------------------------------------------------------------------------------
// Membership

void PhysicsWorld::Register(RigidBody& b) {
  if (b.registered_) return;
  b.world_ = this;
  // Bodies and colliders draw from one counter, so serials are unique across both and 0 can mean
  // "none yet". The serial is kept when the component leaves and registers again, so its place in
  // the sorted lists does not depend on being switched off and on.
  if (!b.serial_) b.serial_ = ++nextSerial_;
  b.registered_ = true;
  b.pending_ = true;
  b.shapeDirty_ = true;
  InsertBySerial(bodies_, &b);
  // Nothing is built yet. The next Flush lets the body claim colliders that were bound elsewhere
  // in the meantime, then builds its Bullet body.
  pendingBodies_.push_back(&b);
  RefreshObjectKeys(b.Owner());
  dirty_ = true;
  contacts_.Invalidate();
}

void PhysicsWorld::Unregister(RigidBody& b) {
  if (!b.registered_) return;
  // Counted before anything is torn down: ContactTracker watches this number to learn during a
  // delivery that something its records point at may be gone.
  ++leaves_;
  // Has to come first. It removes the body and its zones from Bullet and tells the listeners while
  // members_ and bt_ are still whole; the lines below destroy both.
  TakeOut(b);
  Erase(bodies_, &b);
  Erase(pendingBodies_, &b);
  for (Collider* m : b.members_) {
    // Among a body's members the zones own a Bullet object; a solid collider lives inside the
    // body's shape and has none. The object is destroyed before its shapeData_, because it points
    // at that shape.
    if (m->object_) {
      if (m->inSimulation_) dynamics_->removeCollisionObject(m->object_.get());
      m->object_.reset();
    }
    m->shapeData_.reset();
    m->inSimulation_ = false;
    m->body_ = nullptr;
    // Still enabled: it finds another body, or becomes scenery, at the next flush.
    if (m->registered_ && !m->pending_) {
      // The flag keeps the collider from entering the list twice.
      m->pending_ = true;
      pendingColliders_.push_back(m);
    }
  }
  b.members_.clear();
  b.partColliders_.clear();
  b.compound_.reset();
  b.parts_.clear();
  b.bt_.reset();
  b.registered_ = b.pending_ = b.inSimulation_ = false;
  // Clears stored speed and pushes, so that none of them carries over if the body registers again
  // later.
  b.pendingVelocity_ = b.pendingAngularVelocity_ = {};
  b.force_ = b.torque_ = b.impulse_ = b.angularImpulse_ = b.angularAcceleration_ = b.angularSpeedChange_ = {};
  b.hasPush_ = false;
  // Runs after registered_ is false, since the key is taken from registered components.
  RefreshObjectKeys(b.Owner());
  zonesDirty_ = dirty_ = true;
  contacts_.Invalidate();
}

void PhysicsWorld::Register(Collider& c) {
  if (c.registered_) return;
  c.world_ = this;
  if (!c.serial_) c.serial_ = ++nextSerial_;
  c.registered_ = true;
  c.pending_ = true;
  pendingColliders_.push_back(&c);
  RefreshObjectKeys(c.Owner());
  dirty_ = true;
  contacts_.Invalidate();
}

void PhysicsWorld::Unregister(Collider& c) {
  // A second call does nothing. Unbind comes before the flags are cleared: it takes the collider
  // out of its body or the scenery and has the body's shape rebuilt without it. The serial is kept
  // for a later Register.
  if (!c.registered_) return;
  ++leaves_;
  Unbind(c);
  Erase(pendingColliders_, &c);
  c.registered_ = c.pending_ = false;
  RefreshObjectKeys(c.Owner());
  contacts_.Invalidate();
}

// Only sets flags, so several changes to one body before the next Flush cost a single rebuild.
void PhysicsWorld::MarkDirty(RigidBody& b) {
  b.shapeDirty_ = true;
  dirty_ = true;
}

void PhysicsWorld::MarkDirty(Collider& c) {
  // A pending collider will be built from its current fields at the next Flush anyway, so there is
  // nothing to mark.
  if (c.pending_) return;
  if (c.body_) {
    MarkDirty(*c.body_);
  } else {
    // Scenery is taken out of the simulation at once and queued, not rebuilt in place. Bind then
    // looks for a body again, so a collider that has since come under one joins it.
    RemoveStatic(c);
    c.pending_ = true;
    pendingColliders_.push_back(&c);
    dirty_ = true;
  }
  contacts_.Invalidate();
}

// Gives the colliders and bodies on one object a shared key: the lowest serial among those
// registered, or 0 when none is. With colliders 4 and 9 and a body 7 the key is 4; once 4 leaves
// it becomes 7. Callers must update registered_ first and invalidate the contacts, since the key
// can change.
void PhysicsWorld::RefreshObjectKeys(SceneObject& o) {
  uint64_t key = 0;
  for (const auto& comp : o.Components()) {
    uint64_t s = 0;
    if (auto* c = dynamic_cast<Collider*>(comp.get()); c && c->registered_) s = c->serial_;
    else if (auto* b = dynamic_cast<RigidBody*>(comp.get()); b && b->registered_) s = b->serial_;
    if (s && (!key || s < key)) key = s;
  }
  for (const auto& comp : o.Components()) {
    if (auto* c = dynamic_cast<Collider*>(comp.get())) c->objectKey_ = key;
    else if (auto* b = dynamic_cast<RigidBody*>(comp.get())) b->objectKey_ = key;
  }
}

// Starts at the collider's own object and climbs to the root. Bodies that are not registered are
// passed over, so switching off a body hands its colliders to the next one above, or makes them
// scenery when there is none.
RigidBody* PhysicsWorld::NearestBody(const Collider& c) const {
  for (const SceneObject* o = &c.Owner(); o; o = o->Parent())
    for (const auto& comp : o->Components())
      if (auto* b = dynamic_cast<RigidBody*>(comp.get()); b && b->registered_) return b;
  return nullptr;
}

// Under a body the collider is only entered as a member, and the rebuild pass later in Flush
// creates its shape. Without a body it is built here as scenery.
void PhysicsWorld::Bind(Collider& c) {
  c.pending_ = false;
  if (RigidBody* b = NearestBody(c)) {
    c.body_ = b;
    InsertBySerial(b->members_, &c);
    MarkDirty(*b);
    zonesDirty_ = true;
  } else {
    BuildStatic(c);
  }
}

// Takes the collider out of its body or out of the scenery but does not queue it again. The caller
// decides what follows: Unregister drops it, ClaimColliders gives it a new body, and ReleaseStrays
// puts it on the pending list.
void PhysicsWorld::Unbind(Collider& c) {
  if (RigidBody* b = c.body_) {
    Erase(b->members_, &c);
    // The entry is nulled, not erased, because the position in the list is the child index in the
    // compound. With parts A, B, C, erasing B would make a hit on child 1 name C and leave child 2
    // without a collider.
    for (Collider*& p : b->partColliders_)
      if (p == &c) p = nullptr;  // its part stays in the body's shape until the rebuild
    if (c.object_) {
      if (c.inSimulation_) dynamics_->removeCollisionObject(c.object_.get());
      c.object_.reset();
    }
    c.shapeData_.reset();
    c.body_ = nullptr;
    c.inSimulation_ = false;
    MarkDirty(*b);
    zonesDirty_ = true;
  } else if (c.object_) {
    RemoveStatic(c);
  }
}

// Takes over colliders that are already bound to a body further up or stand as scenery. Pending
// ones are skipped, as Bind finds their nearest body itself. The NearestBody test leaves alone
// those that belong to another body further down. If B is switched on between body A and A's
// collider, Unbind marks A for a rebuild and the collider goes to B.
void PhysicsWorld::ClaimColliders(RigidBody& b) {
  for (Collider* c : b.Owner().GetComponentsInChildren<Collider>()) {
    if (!c->registered_ || c->pending_ || c->body_ == &b) continue;
    if (NearestBody(*c) != &b) continue;
    Unbind(*c);
    c->body_ = &b;
    InsertBySerial(b.members_, c);
  }
  MarkDirty(b);
}

// Brings Bullet up to date in a fixed order: new bodies claim colliders, pending colliders bind,
// then dirty bodies are rebuilt. Rebuilding last means a body with three new colliders is built
// once. The queries call this too, so they see components registered just before.
void PhysicsWorld::Flush() {
  if (dirty_) {
    dirty_ = false;
    std::vector<RigidBody*> bodies;
    bodies.swap(pendingBodies_);
    // Sorting by serial makes the outcome independent of the order in which components were
    // queued.
    std::sort(bodies.begin(), bodies.end(), [](auto* a, auto* b) { return a->serial_ < b->serial_; });
    for (RigidBody* b : bodies) {
      if (!b->registered_) continue;
      b->pending_ = false;
      ClaimColliders(*b);
    }
    std::vector<Collider*> colliders;
    colliders.swap(pendingColliders_);
    std::sort(colliders.begin(), colliders.end(), [](auto* a, auto* b) { return a->serial_ < b->serial_; });
    for (Collider* c : colliders)
      if (c->registered_ && c->pending_) Bind(*c);
    for (RigidBody* b : bodies_)
      if (b->shapeDirty_ && !b->pending_) Rebuild(*b);
    // Claiming and binding call MarkDirty, which raised the flag again for work the loop above has
    // just done. Without this reset the next Flush would repeat the whole pass.
    dirty_ = false;
    contacts_.Invalidate();
  }
  if (zonesDirty_) {
    // Collected after the rebuilds, which create and destroy the zones' objects. BeforeSubstep
    // walks this list and uses the zone's body and Bullet object without checks, so it must hold
    // nothing but zones that are in the simulation.
    bodyZones_.clear();
    for (RigidBody* b : bodies_)
      if (b->inSimulation_)
        for (Collider* m : b->members_)
          if (m->zone_ && m->inSimulation_) bodyZones_.push_back(m);
    zonesDirty_ = false;
  }
}

// Finishes a Rebuild that refuses the body. TakeApart has already cleared inSimulation_, so
// `wasIn` carries the earlier state: listeners hear that the body leaves only if it had been in.
// They are not told when a rebuild succeeds.
void PhysicsWorld::LeaveOut(RigidBody& b, bool wasIn, uint8_t bit, const std::string& text) {
  WarnOnce(b.warned_, bit, text);
  if (wasIn)
    for (StepListener* l : listeners_)
      if (l) l->BodyLeaving(b);
  zonesDirty_ = true;
}

void PhysicsWorld::TakeOut(RigidBody& b) {
  if (!b.inSimulation_) return;
  // Listeners are called while the body is still in the Bullet world. The loop goes by index
  // because a listener may add another during the call, which can move the vector's storage; a
  // removed one is only nulled.
  for (size_t i = 0; i < listeners_.size(); ++i)
    if (listeners_[i]) listeners_[i]->BodyLeaving(b);
  dynamics_->removeRigidBody(b.bt_.get());
  for (Collider* m : b.members_) {
    if (m->object_ && m->inSimulation_) dynamics_->removeCollisionObject(m->object_.get());
    m->inSimulation_ = false;
  }
  b.inSimulation_ = false;
  zonesDirty_ = true;
}

void PhysicsWorld::Rebuild(RigidBody& b) {
  // Cleared up front, so a body that is refused below is not retried at each Flush, but only once
  // it is marked dirty again or its settings change.
  b.shapeDirty_ = false;
  contacts_.Invalidate();
  const bool wasIn = b.inSimulation_;
  // The body may still point at the old shape until it gets the new one below.
  std::unique_ptr<btCompoundShape> oldCompound;
  std::vector<std::unique_ptr<ShapeData>> oldParts;
  TakeApart(b, oldCompound, oldParts);

  const RigidBody::Settings s = b.CurrentSettings();
  // Stored even if the body is then refused: SyncBodies compares applied_ with the current
  // settings to decide when another try is worthwhile.
  b.applied_ = s;
  const bool dynamic = !s.kinematic;
  // Written as a negated test so that NaN is caught as well, since NaN > 0 is false.
  if (dynamic && !(s.mass > 0 && std::isfinite(s.mass))) {
    LeaveOut(b, wasIn, kWarnMass,
             fmt::format("Physics: {} has a dynamic rigid body with mass {}; it is left out of the simulation",
                         b.Owner().Path(), s.mass));
    return;
  }

  const Transform& t = b.Owner().transform;
  const Vec3 objPos = t.Position();
  const Quat objRot = t.Rotation();
  const Vec3 scale = t.LossyScale();
  // Bullet's origin for the body is the centre of mass. An object at (10, 0, 0), unrotated, with
  // scale 2 and centerOfMass (0, 0.5, 0) gets its body at (10, 1, 0). Parts are placed relative to
  // that point, so a collider at the object's origin lands at (0, -1, 0) and needs a compound.
  const btTransform bodyT(ToBt(objRot), ToBt(objPos + objRot * Scale(s.centerOfMass, scale)));
  const btTransform toBody = bodyT.inverse();

  std::vector<btTransform> placed;
  std::vector<Collider*> zones;
  GatherParts(b, dynamic, toBody, placed, zones);
  if (dynamic && !b.hasSolids_) {
    LeaveOut(b, wasIn, kWarnNoCollider,
             fmt::format("Physics: {} has a dynamic rigid body but no collider; it is left out of the simulation",
                         b.Owner().Path()));
    return;
  }

  btCollisionShape* shape = AssembleShape(b, placed);
  SetUpBody(b, shape, bodyT);
  dynamics_->addRigidBody(b.bt_.get(), 1, -1);
  // The btRigidBody is reused across rebuilds and may still hold gravity from when it was dynamic
  // or had gravity switched on. Bullet does not overwrite that for a flagged or kinematic body, so
  // it is zeroed here.
  if (!s.gravity || !dynamic) b.bt_->setGravity(btVector3(0, 0, 0));

  b.builtScale_ = scale;
  b.syncedVersion_ = ChainVersion(b.Owner());
  // Previous and current pose are made equal, so Render does not blend from where the body was
  // before the rebuild.
  b.prevPosition_ = b.curPosition_ = objPos;
  b.prevRotation_ = b.curRotation_ = objRot;
  b.inSimulation_ = true;
  for (Collider* m : b.partColliders_) {
    m->inSimulation_ = true;
    m->zone_ = false;
    // Measured only up to the body's object, so moving the body as a whole does not count as a
    // part having moved. For a collider on the body's own object the value is 0.
    m->syncedVersion_ = ChainVersion(m->Owner(), &b.Owner());
  }
  for (Collider* z : zones) AddBodyZone(b, *z, bodyT, toBody);
}

void PhysicsWorld::TakeApart(RigidBody& b, std::unique_ptr<btCompoundShape>& oldCompound,
                             std::vector<std::unique_ptr<ShapeData>>& oldParts) {
  // Bullet still holds plain pointers to these objects, so they are removed from its world before
  // the loop below destroys them.
  if (b.inSimulation_) {
    dynamics_->removeRigidBody(b.bt_.get());
    for (Collider* m : b.members_)
      if (m->object_ && m->inSimulation_) dynamics_->removeCollisionObject(m->object_.get());
  }
  b.inSimulation_ = false;
  for (Collider* m : b.members_) {
    m->inSimulation_ = false;
    m->object_.reset();
    m->shapeData_.reset();
  }
  oldCompound = std::move(b.compound_);
  oldParts = std::move(b.parts_);
  b.parts_.clear();
  b.partColliders_.clear();
  zonesDirty_ = true;
}

// Fills `placed`, partColliders_ and parts_ in step: one index names the same collider in all
// three and becomes the child index that ColliderOf receives. Zones and refused colliders take up
// no index. Members box, zone, sphere give part 0 for the box and part 1 for the sphere.
void PhysicsWorld::GatherParts(RigidBody& b, bool dynamic, const btTransform& toBody, std::vector<btTransform>& placed,
                               std::vector<Collider*>& zones) {
  for (Collider* m : b.members_) {
    if (m->isZone) {
      zones.push_back(m);
      continue;
    }
    if (m->shape == ShapeKind::Mesh && dynamic) {
      WarnOnce(m->warned_, kWarnMeshOnDynamic,
               fmt::format("Physics: {} has a mesh collider on a dynamic body; meshes serve only static and kinematic "
                           "bodies, so it is ignored",
                           m->Owner().Path()));
      continue;
    }
    std::string why;
    auto sd = ShapeData::Build(*m, m->Owner().transform.LossyScale(), why);
    if (!sd) {
      WarnOnce(m->warned_, kWarnShape,
               fmt::format("Physics: the collider of {} is ignored: {}", m->Owner().Path(), why));
      continue;
    }
    placed.push_back(toBody * PoseOf(m->Owner().transform, m->center));
    b.partColliders_.push_back(m);
    b.parts_.push_back(std::move(sd));
  }
  b.hasSolids_ = !b.parts_.empty();
}

btCollisionShape* PhysicsWorld::AssembleShape(RigidBody& b, const std::vector<btTransform>& placed) {
  if (b.parts_.empty()) return placeholder_.get();
  // Using the shape directly leaves compound_ null, and that is how ColliderOf and SinglePart
  // recognise a body with one part.
  if (b.parts_.size() == 1 && IsIdentity(placed[0])) return b.parts_[0]->Shape();
  // The argument turns on the compound's bounding-volume tree: eight parts are simply walked, nine
  // or more get the tree.
  b.compound_ = std::make_unique<btCompoundShape>(b.parts_.size() > 8);
  for (size_t i = 0; i < b.parts_.size(); ++i) b.compound_->addChildShape(placed[i], b.parts_[i]->Shape());
  return b.compound_.get();
}

// Creates the btRigidBody on first use and reconfigures the same one afterwards, so a body keeps
// its velocity through a rebuild. Everything the settings decide is therefore set anew each time,
// as a reused body still carries the old values.
void PhysicsWorld::SetUpBody(RigidBody& b, btCollisionShape* shape, const btTransform& pose) {
  const RigidBody::Settings& s = b.applied_;
  const bool dynamic = !s.kinematic;
  const btScalar massValue = dynamic ? s.mass : 0;
  btVector3 inertia(0, 0, 0);
  if (dynamic) shape->calculateLocalInertia(massValue, inertia);
  if (!b.bt_) {
    btRigidBody::btRigidBodyConstructionInfo ci(massValue, nullptr, shape, inertia);
    b.bt_ = std::make_unique<btRigidBody>(ci);
    // Speed stored while there was no Bullet body is handed over once; later rebuilds keep the
    // speed the body has.
    b.bt_->setLinearVelocity(ToBt(b.pendingVelocity_));
    b.bt_->setAngularVelocity(ToBt(b.pendingAngularVelocity_));
    b.pendingVelocity_ = b.pendingAngularVelocity_ = {};
  } else {
    b.bt_->setCollisionShape(shape);
    b.bt_->setMassProps(massValue, inertia);
  }
  btRigidBody& r = *b.bt_;
  r.setWorldTransform(pose);
  // Bullet works out a kinematic body's speed from the difference between this pose and the world
  // pose. Equal poses mean that being placed gives it no speed.
  r.setInterpolationWorldTransform(pose);
  // The world inertia depends on the rotation, so it is updated after the pose is set.
  r.updateInertiaTensor();
  // A mass of 0 makes Bullet flag the body as static, which is wrong for a kinematic one. The
  // three flags are cleared after the mass is set and those that apply are added back.
  int flags = r.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT |
                                        btCollisionObject::CF_NO_CONTACT_RESPONSE);
  if (!dynamic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  if (!b.hasSolids_) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  r.setCollisionFlags(flags);
  // Bullet keeps one friction and one restitution per object, so the body takes those of its first
  // part, the solid collider with the lowest serial.
  if (b.hasSolids_) {
    r.setFriction(b.partColliders_[0]->friction);
    r.setRestitution(b.partColliders_[0]->restitution);
  }
  // Bullet's own damping stays off because SyncBodies applies the component's damping itself;
  // setting both would slow the body twice.
  r.setDamping(0, 0);
  r.setFlags((r.getFlags() & ~BT_DISABLE_WORLD_GRAVITY) | (s.gravity ? 0 : BT_DISABLE_WORLD_GRAVITY));
  ApplyLocks(r, s.locks);
  if (dynamic) SetSweep(r, *shape);
  // The state is forced because a plain setActivationState does not leave DISABLE_DEACTIVATION,
  // which a body that was kinematic or could not sleep would still be in.
  r.forceActivationState(!dynamic || !s.canSleep ? DISABLE_DEACTIVATION : ACTIVE_TAG);
  b.stillSteps_ = 0;
  r.setDeactivationTime(0);
  r.setUserPointer(&b);
  r.setUserIndex(kBodyTag);
}

void PhysicsWorld::AddBodyZone(RigidBody& b, Collider& z, const btTransform& bodyT, const btTransform& toBody) {
  std::string why;
  auto sd = ShapeData::Build(z, z.Owner().transform.LossyScale(), why);
  if (!sd) {
    WarnOnce(z.warned_, kWarnShape, fmt::format("Physics: the collider of {} is ignored: {}", z.Owner().Path(), why));
    return;
  }
  // The zone's pose relative to the centre of mass is stored, and PlaceZone multiplies it by the
  // body's pose before each substep. If the shape could not be built, the zone has no object and
  // stays off the bodyZones_ list.
  btTransform local = toBody * PoseOf(z.Owner().transform, z.center);
  z.zoneOffset_ = FromBt(local.getOrigin());
  z.zoneRotation_ = FromBt(local.getRotation());
  auto obj = std::make_unique<btCollisionObject>();
  obj->setCollisionShape(sd->Shape());
  obj->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
  obj->setWorldTransform(bodyT * local);
  obj->setUserPointer(&z);
  obj->setUserIndex(kColliderTag);
  obj->forceActivationState(DISABLE_DEACTIVATION);
  z.shapeData_ = std::move(sd);
  z.object_ = std::move(obj);
  z.zone_ = true;
  z.inSimulation_ = true;
  z.syncedVersion_ = ChainVersion(z.Owner(), &b.Owner());
  dynamics_->addCollisionObject(z.object_.get(), 1, -1);
}

// Builds a collider without a body as scenery and enters it in statics_. When the shape cannot be
// built, the collider stays registered without an object, and MarkDirty can queue it for another
// try.
void PhysicsWorld::BuildStatic(Collider& c) {
  std::string why;
  const Transform& t = c.Owner().transform;
  const Vec3 scale = t.LossyScale();
  auto sd = ShapeData::Build(c, scale, why);
  if (!sd) {
    WarnOnce(c.warned_, kWarnShape, fmt::format("Physics: the collider of {} is ignored: {}", c.Owner().Path(), why));
    return;
  }
  auto obj = std::make_unique<btCollisionObject>();
  obj->setCollisionShape(sd->Shape());
  obj->setWorldTransform(PoseOf(t, c.center));
  int flags = btCollisionObject::CF_STATIC_OBJECT;
  if (c.isZone) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  obj->setCollisionFlags(flags);
  obj->setFriction(c.friction);
  obj->setRestitution(c.restitution);
  obj->setUserPointer(&c);
  obj->setUserIndex(kColliderTag);
  // Scenery counts as asleep, so resting bodies on it need no attention.
  obj->forceActivationState(ISLAND_SLEEPING);
  // zone_ is what the collider was built as and isZone is what the component asks for. The filter
  // and the queries read zone_, so a changed isZone has no effect on them before the rebuild.
  c.zone_ = c.isZone;
  c.shapeData_ = std::move(sd);
  c.object_ = std::move(obj);
  c.syncedVersion_ = ChainVersion(c.Owner());
  c.builtScale_ = scale;
  c.inSimulation_ = true;
  dynamics_->addCollisionObject(c.object_.get(), 1, -1);
  InsertBySerial(statics_, &c);
}

// The Bullet object leaves the world first, then it is freed, then the shape it points at. The
// collider is not queued here; MarkDirty does that itself.
void PhysicsWorld::RemoveStatic(Collider& c) {
  if (c.object_ && c.inSimulation_) dynamics_->removeCollisionObject(c.object_.get());
  Erase(statics_, &c);
  c.object_.reset();
  c.shapeData_.reset();
  c.inSimulation_ = false;
}

// ---------------------------------------------------------------------------------------------
// The step

void PhysicsWorld::AddListener(StepListener* l) {
  // Null and a listener that is already registered are ignored, so each one is called once per
  // step.
  if (l && std::find(listeners_.begin(), listeners_.end(), l) == listeners_.end()) listeners_.push_back(l);
}

void PhysicsWorld::RemoveListener(StepListener* l) {
  // The slot is nulled, not erased, since a listener may remove itself or another from within a
  // call and erasing would shift the list under the running loop. PhysicsStep drops the null slots
  // at its start.
  for (auto& p : listeners_)
    if (p == l) p = nullptr, listenersDirty_ = true;
}

void PhysicsWorld::SyncStatics() {
  for (size_t i = 0; i < statics_.size(); ++i) {
    Collider* c = statics_[i];
    const Transform& t = c->Owner().transform;
    const uint64_t version = ChainVersion(c->Owner());
    if (version == c->syncedVersion_) continue;
    c->syncedVersion_ = version;
    // Grown or shrunk, or now under a body: it joins anew.
    if (!(t.LossyScale() == c->builtScale_) || NearestBody(*c)) {
      MarkDirty(*c);
      // At i = 0 the unsigned index wraps to its largest value and the loop's ++i brings it back
      // to 0, so the next item is not skipped.
      --i;  // it left the list; it comes back with the flush below
      continue;
    }
    btTransform pose = PoseOf(t, c->center);
    // The version has already been stored, so a pose that is not finite is passed over until the
    // object changes again; the collider keeps its last good pose.
    if (!IsFinite(pose)) continue;
    c->object_->setWorldTransform(pose);
    dynamics_->updateSingleAabb(c->object_.get());
  }
  Flush();
}

// Prepares each body for the step, in an order that matters: changed settings, then a pose written
// by the game, then collected pushes, then damping. The velocity and activity recorded at the end
// are thus those the body enters the step with.
void PhysicsWorld::SyncBodies(float dt) {
  for (RigidBody* b : bodies_) {
    if (!b->inSimulation_) {
      // Left out for bad settings: try again once they change.
      if (!b->pending_ && !(b->CurrentSettings() == b->applied_)) Rebuild(*b);
      if (!b->inSimulation_) continue;
    }
    if (!(b->CurrentSettings() == b->applied_)) {
      Rebuild(*b);
      if (!b->inSimulation_) continue;
    }
    Transform& t = b->Owner().transform;
    bool partsMoved = false;
    for (Collider* m : b->members_)
      if (&m->Owner() != &b->Owner() && ChainVersion(m->Owner(), &b->Owner()) != m->syncedVersion_) partsMoved = true;
    // Colliders that now belong elsewhere are unbound before the rebuild below, so the new shape
    // does not include them. PhysicsStep's second Flush binds them to their new place.
    if (partsMoved) ReleaseStrays(*b);
    const uint64_t version = ChainVersion(b->Owner());
    const bool moved = version != b->syncedVersion_ || partsMoved;
    if (moved) {
      const Vec3 p = t.Position();
      const Quat q = t.Rotation();
      if (!IsFinite(p) || !IsFinite(q) || std::fabs(p.x) > kFarAway || std::fabs(p.y) > kFarAway ||
          std::fabs(p.z) > kFarAway) {
        WarnOnce(b->warned_, kWarnPose,
                 fmt::format("Physics: {} was moved to a position that is not a number; the move is ignored",
                             b->Owner().Path()));
        t.SetPositionAndRotation(b->curPosition_, b->curRotation_);
        // Writing the old pose back raises the transform's version again. Recording it keeps the
        // next step from taking this correction for a new move.
        b->syncedVersion_ = t.Version();
      } else if (partsMoved || !(t.LossyScale() == b->builtScale_)) {
        Rebuild(*b);
        if (!b->inSimulation_) continue;
      } else {
        // A teleport: the body goes where the game put it, keeping its velocity.
        const Vec3 com = q * Scale(b->applied_.centerOfMass, b->builtScale_);
        btTransform pose(ToBt(q), ToBt(p + com));
        btRigidBody& r = *b->bt_;
        r.setWorldTransform(pose);
        // A dynamic body gets both poses, so the jump gives it no speed, and it is woken. A
        // kinematic body keeps its old interpolation pose, from which Bullet derives the speed of
        // the move and so carries or pushes what it touches.
        if (!b->applied_.kinematic) {
          r.setInterpolationWorldTransform(pose);
          r.activate(true);
        }
        dynamics_->updateSingleAabb(&r);
        b->syncedVersion_ = version;
        b->prevPosition_ = b->curPosition_ = p;
        b->prevRotation_ = b->curRotation_ = q;
      }
    }
    btRigidBody& r = *b->bt_;
    if (b->applied_.kinematic) {
      // A kinematic body the game leaves in place rests from its second still step (the first
      // brought its speed to zero): Bullet then skips its pairs with scenery and zones, and what
      // lies on it may fall asleep. A move wakes it, and it wakes what touches it.
      if (moved) {
        b->stillSteps_ = 0;
        if (r.getActivationState() == ISLAND_SLEEPING) r.forceActivationState(DISABLE_DEACTIVATION);
      } else if (b->applied_.canSleep && b->stillSteps_ < 2 && ++b->stillSteps_ == 2) {
        // stillSteps_ stops at 2, so this runs once per rest. A move or a rebuild sets the count
        // back to 0.
        r.forceActivationState(ISLAND_SLEEPING);
      }
      b->hasPush_ = false;
      b->activeAtStart_ = true;
      b->preStepVelocity_ = FromBt(r.getLinearVelocity());
      continue;
    }
    if (b->hasPush_) {
      // Bullet ignores forces on a sleeping body, so it is woken before they are applied.
      r.activate(true);
      if (LengthSquared(b->force_) > 0) r.applyCentralForce(ToBt(b->force_));
      if (LengthSquared(b->torque_) > 0) r.applyTorque(ToBt(b->torque_));
      if (LengthSquared(b->impulse_) > 0) r.applyCentralImpulse(ToBt(b->impulse_));
      if (LengthSquared(b->angularImpulse_) > 0) r.applyTorqueImpulse(ToBt(b->angularImpulse_));
      // These two change the turning speed directly, without regard to inertia. An acceleration of
      // 10 over a step of 0.02 adds 0.2, while the speed change is added whole. setAngularVelocity
      // does not apply the locks, so the sum is multiplied by the angular factor.
      Vec3 dw = b->angularAcceleration_ * dt + b->angularSpeedChange_;
      if (LengthSquared(dw) > 0) r.setAngularVelocity(r.getAngularVelocity() + ToBt(dw) * r.getAngularFactor());
      // The sums are cleared once applied, so a push acts in a single step and must be given again
      // to last.
      b->force_ = b->torque_ = b->impulse_ = b->angularImpulse_ = b->angularAcceleration_ = b->angularSpeedChange_ = {};
      b->hasPush_ = false;
    }
    if (r.isActive()) {
      // Dividing by 1 + damping * dt slows the body without ever turning it round, however large
      // the damping. At dt 0.02, a damping of 1 keeps about 98 percent of the speed and a damping
      // of 100 keeps a third.
      if (b->linearDamping > 0 && std::isfinite(b->linearDamping))
        r.setLinearVelocity(r.getLinearVelocity() * (1 / (1 + b->linearDamping * dt)));
      if (b->angularDamping > 0 && std::isfinite(b->angularDamping))
        r.setAngularVelocity(r.getAngularVelocity() * (1 / (1 + b->angularDamping * dt)));
    }
    b->preStepVelocity_ = FromBt(r.getLinearVelocity());
    b->activeAtStart_ = r.isActive();
    if (b->interpolate) {
      // The last result becomes the start of the next blend, and WriteBack then sets the new end.
      // If the body sleeps through the step, WriteBack leaves it alone, both poses are equal and
      // Render skips it.
      b->prevPosition_ = b->curPosition_;
      b->prevRotation_ = b->curRotation_;
    }
  }
}

void PhysicsWorld::ReleaseStrays(RigidBody& b) {
  // Walks a copy, because Unbind erases the collider from members_.
  for (Collider* m : std::vector<Collider*>(b.members_)) {
    if (NearestBody(*m) == &b) continue;
    // Put under another body or out of this one: it joins anew at the next flush.
    Unbind(*m);
    m->pending_ = true;
    pendingColliders_.push_back(m);
    dirty_ = true;
  }
}

void PhysicsWorld::PlaceZone(Collider& z, const btTransform& bodyT) {
  z.object_->setWorldTransform(bodyT * btTransform(ToBt(z.zoneRotation_), ToBt(z.zoneOffset_)));
}

void PhysicsWorld::BeforeSubstep(int index) {
  // With four substeps, index 3 is the final one.
  contacts_.SetFinalSubstep(index == substeps_ - 1);
  // The zones follow the body's Bullet pose, which moves with every substep. The object's
  // Transform would be out of date here, as WriteBack updates it after the last substep.
  for (Collider* z : bodyZones_) PlaceZone(*z, z->body_->bt_->getWorldTransform());
}

void PhysicsWorld::WriteBack() {
  for (RigidBody* b : bodies_) {
    if (!b->inSimulation_ || b->applied_.kinematic) continue;
    btRigidBody& r = *b->bt_;
    // A body asleep at both ends of the step did not move. One that fell asleep during the step
    // still has to be written, which is why its state at the start is checked too.
    if (!b->activeAtStart_ && !r.isActive()) continue;
    const btTransform& w = r.getWorldTransform();
    const btVector3& o = w.getOrigin();
    if (!IsFinite(w) || std::fabs(o.x()) > kFarAway || std::fabs(o.y()) > kFarAway || std::fabs(o.z()) > kFarAway) {
      WarnOnce(
          b->warned_, kWarnRange,
          fmt::format("Physics: {} left the simulation's range; it is stopped at its last pose", b->Owner().Path()));
      // curPosition_ is the object's position, so the centre of mass is added again to get the
      // body's pose. The Transform is not written; it still holds the last good pose.
      const Vec3 com = b->curRotation_ * Scale(b->applied_.centerOfMass, b->builtScale_);
      btTransform back(ToBt(b->curRotation_), ToBt(b->curPosition_ + com));
      r.setWorldTransform(back);
      r.setInterpolationWorldTransform(back);
      r.setLinearVelocity(btVector3(0, 0, 0));
      r.setAngularVelocity(btVector3(0, 0, 0));
      dynamics_->updateSingleAabb(&r);
      continue;
    }
    const bool* locks = b->applied_.locks;
    if (locks[0] || locks[1] || locks[2] || locks[3] || locks[4] || locks[5]) {
      // Rounding in the world inertia lets a hair of motion into locked axes; take it out.
      r.setLinearVelocity(r.getLinearVelocity() * r.getLinearFactor());
      r.setAngularVelocity(r.getAngularVelocity() * r.getAngularFactor());
    }
    const Quat q = FromBt(w.getRotation());
    // The reverse of the placement in Rebuild. A body at (10, 1, 0) with a scaled centre of mass
    // of (0, 1, 0) and no rotation puts the object at (10, 0, 0).
    const Vec3 p = FromBt(o) - q * Scale(b->applied_.centerOfMass, b->builtScale_);
    Transform& t = b->Owner().transform;
    t.SetPositionAndRotation(p, q);
    // Marks the write as the simulation's own; otherwise SyncBodies would treat it as a teleport
    // in the next step.
    b->syncedVersion_ = t.Version();
    b->curPosition_ = p;
    b->curRotation_ = q;
  }
}

void PhysicsWorld::PhysicsStep(float dt) {
  // Must come before SyncBodies, which would take a blended pose left by Render for a move by the
  // game.
  RestoreInterpolated();
  if (listenersDirty_) {
    // Safe for the list here, because none of the step's loops over the listeners is running.
    std::erase(listeners_, nullptr);
    listenersDirty_ = false;
  }
  Flush();
  SyncStatics();
  SyncBodies(dt);
  Flush();  // a body rebuilt for new settings brings its zones anew
  // A step of 0.02 with four substeps gives 0.005.
  substepSeconds_ = dt / float(substeps_);
  for (size_t i = 0; i < listeners_.size(); ++i)
    if (listeners_[i]) listeners_[i]->BeforePhysicsStep(dt);
  Flush();  // a listener may have switched something
  contacts_.BeginStep();
  dynamics_->FixedStep(dt, substeps_, this);
  contacts_.Collect(*dispatcher_);
  ++steps_;
  // Transforms are written before the listeners and the contact callbacks run, so both see the
  // poses this step produced.
  WriteBack();
  for (size_t i = 0; i < listeners_.size(); ++i)
    if (listeners_[i]) listeners_[i]->AfterPhysicsStep(dt);
  // Comes last because the callbacks run game code that may destroy or switch components; by then
  // the step no longer needs its bodies.
  contacts_.Deliver();
}

void PhysicsWorld::Render() {
  const ClockState& clock = owner_.Clock();
  // The share of the next fixed step that has already passed. With 5000 of 20000 microseconds
  // accumulated, alpha is 0.25 and the body is shown a quarter of the way from its previous pose
  // to its current one. Without a fixed step the current pose is used.
  const float alpha =
      clock.fixedStepUs > 0 ? std::clamp(float(clock.fixedAccumulatorUs) / float(clock.fixedStepUs), 0.0f, 1.0f) : 1.0f;
  for (RigidBody* b : bodies_) {
    if (!b->interpolate || !b->inSimulation_ || b->applied_.kinematic) continue;
    Transform& t = b->Owner().transform;
    if (ChainVersion(b->Owner()) != b->syncedVersion_) continue;  // moved by the game this frame
    if (b->prevPosition_ == b->curPosition_ && b->prevRotation_ == b->curRotation_) continue;
    t.SetPositionAndRotation(Lerp(b->prevPosition_, b->curPosition_, alpha),
                             Slerp(b->prevRotation_, b->curRotation_, alpha));
    // syncedVersion_ is left as it was, so until RestoreInterpolated runs the transform counts as
    // changed. This separate version lets that method tell Render's write from a later one by the
    // game.
    b->interpVersion_ = t.Version();
    b->interpWritten_ = true;
  }
}

void PhysicsWorld::RestoreInterpolated() {
  for (RigidBody* b : bodies_) {
    if (!b->interpWritten_) continue;
    b->interpWritten_ = false;
    Transform& t = b->Owner().transform;
    if (ChainVersion(b->Owner()) != b->interpVersion_) continue;  // the game moved it since: that is a teleport
    // Puts back the exact simulated pose and records its version, so the blend shown on screen
    // never reaches the simulation. If the game has moved the object, the older syncedVersion_
    // stays and SyncBodies picks up the move.
    t.SetPositionAndRotation(b->curPosition_, b->curRotation_);
    b->syncedVersion_ = t.Version();
  }
}

void PhysicsWorld::EndFrame() {
  RestoreInterpolated();
  Flush();
}

// ---------------------------------------------------------------------------------------------
// Queries

std::vector<Collider*> PhysicsWorld::CollidersInSphere(Vec3 centre, float radius, bool includeZones) {
  Flush();
  std::vector<Collider*> out;
  // Zero, negative, NaN and infinite radii, as well as a centre that is not finite, give an empty
  // list.
  if (!IsFinite(centre) || !(radius > 0) || !std::isfinite(radius)) return out;
  btSphereShape sphere(radius);
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(centre)));
  struct Callback : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* probe;
    std::vector<Collider*>* out;
    btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper* w0, int, int i0,
                             const btCollisionObjectWrapper* w1, int, int i1) override {
      // Bullet may pass the probe on either side, so the other side's object and its part index
      // are picked together.
      const bool first = w0->getCollisionObject() == probe;
      const btCollisionObject* other = first ? w1->getCollisionObject() : w0->getCollisionObject();
      if (Collider* c = ColliderOf(other, first ? i1 : i0)) out->push_back(c);
      return 0;
    }
  } cb;
  cb.probe = &probe;
  cb.out = &out;
  dynamics_->contactTest(&probe, cb);
  // A collider is reported once per contact point and so may appear several times. Sorting puts
  // the repeats next to each other for std::unique and gives the result a fixed order.
  std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->serial_ < b->serial_; });
  out.erase(std::unique(out.begin(), out.end()), out.end());
  if (!includeZones) std::erase_if(out, [](Collider* c) { return c->zone_; });
  return out;
}

bool PhysicsWorld::CastRay(Vec3 origin, Vec3 direction, float maxDistance, RayHit& hit, bool includeZones) {
  return CastRayAt(origin, direction, maxDistance, hit, includeZones, RayTargets::All);
}

bool PhysicsWorld::CastRayAtBodies(Vec3 origin, Vec3 direction, float maxDistance, RayHit& hit,
                                   const RigidBody* ignore) {
  // The first ray finds the nearest body other than `ignore`, looking through scenery. The second
  // runs just as far as that hit and looks for scenery in the way. With a body at 5, a wall at 3
  // gives false and a wall at 7 is never reached; a wall at the same distance does not block.
  // `hit` still holds the body when a wall makes the result false.
  if (!CastRayAt(origin, direction, maxDistance, hit, false, RayTargets::Bodies, ignore)) return false;
  RayHit nearer;
  return !CastRayAt(origin, direction, hit.distance, nearer, false, RayTargets::NoBodies) ||
         nearer.distance >= hit.distance;
}

bool PhysicsWorld::CastRayAt(Vec3 origin, Vec3 direction, float maxDistance, RayHit& hit, bool includeZones,
                             RayTargets targets, const RigidBody* ignore) {
  Flush();
  hit = {};
  Vec3 dir = Normalize(direction);
  // `hit` is already reset here, so a refused ray leaves no old result behind. The direction is
  // normalized first, so its length does not affect the distance.
  if (!IsFinite(origin) || !IsFinite(dir) || LengthSquared(dir) == 0 || !(maxDistance > 0) ||
      !std::isfinite(maxDistance))
    return false;
  btVector3 from = ToBt(origin), to = ToBt(origin + dir * maxDistance);
  struct Callback : btCollisionWorld::ClosestRayResultCallback {
    using ClosestRayResultCallback::ClosestRayResultCallback;
    bool zones = false;
    RayTargets targets = RayTargets::All;
    const RigidBody* ignore = nullptr;
    int part = -1;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      if (o->getUserIndex() != kBodyTag && o->getUserIndex() != kColliderTag) return false;
      // The flag marks zones and also bodies without solids, so the placeholder sphere is passed
      // over as well when zones are left out.
      if (!zones && (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE)) return false;
      if (targets != RayTargets::All) {
        const RigidBody* body = BodyOf(o);
        // `Bodies` rejects whatever has no body and `NoBodies` whatever has one; a collider bound
        // to a body counts as having one. `ignore` is rejected on top of that.
        if ((body != nullptr) != (targets == RayTargets::Bodies) || (body && body == ignore)) return false;
      }
      return ClosestRayResultCallback::needsCollision(proxy);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
      // For a convex child of a compound, Bullet reports the child index in m_triangleIndex. It is
      // kept here because the base class does not store it. Without shape info the part is -1.
      part = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
      return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
    }
  } cb(from, to);
  cb.zones = includeZones;
  cb.targets = targets;
  cb.ignore = ignore;
  dynamics_->rayTest(from, to, cb);
  if (!cb.hasHit()) return false;
  Collider* c = ColliderOf(cb.m_collisionObject, cb.part);
  // A compound cannot be resolved with part -1 or a number beyond its parts, so the body's first
  // collider answers for the hit.
  if (!c) c = ColliderOf(cb.m_collisionObject, 0);
  if (!c) return false;
  hit.collider = c;
  hit.body = BodyOf(cb.m_collisionObject);
  hit.point = FromBt(cb.m_hitPointWorld);
  hit.normal = Normalize(FromBt(cb.m_hitNormalWorld));
  // The fraction is measured along the whole ray: 0.25 of a ray of length 20 is a distance of 5.
  hit.distance = cb.m_closestHitFraction * maxDistance;
  return true;
}

}  // namespace rr
