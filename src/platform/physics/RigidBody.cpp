/*
 * Gives game code one way to read and drive a body whether or not Bullet is simulating it yet.
 * Velocities go straight to the Bullet body while it is in the simulation, and into pending values
 * otherwise. Forces, impulses and torques are only summed here, with hasPush_ set, for the physics
 * step to take. Enabling registers the body with its world's PhysicsWorld, and disabling or
 * destroying it unregisters it.
 */
#include "platform/physics/RigidBody.hpp"

#include "platform/engine/core/Log.hpp"
#include "platform/engine/core/SceneObject.hpp"
#include "platform/physics/BulletMath.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/physics/ShapeData.hpp"

#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>

namespace rr {

namespace {
// A bit in warned_ shared by every bad input, so after a bad velocity a bad force on the same body
// is dropped without a second message.
constexpr uint8_t kWarnNaN = 1;
}

void ReflectEnum(EnumBuilder<ForceKind>& e) {
  e.Value("Force", ForceKind::Force)
      .Value("Acceleration", ForceKind::Acceleration)
      .Value("Impulse", ForceKind::Impulse)
      .Value("SpeedChange", ForceKind::SpeedChange);
}

RigidBody::RigidBody() = default;

// PhysicsWorld holds plain pointers to registered bodies, so a body still registered must leave
// before its memory goes.
RigidBody::~RigidBody() {
  if (registered_ && world_) world_->Unregister(*this);
}

// Sleep is allowed only when the field permits it and neverSleep_ is off. Locks 0 to 2 are
// movement along x, y, z and 3 to 5 turning about them. Damping and interpolation are not part of
// these settings.
RigidBody::Settings RigidBody::CurrentSettings() const {
  Settings s;
  s.mass = mass;
  s.kinematic = kinematic;
  s.gravity = affectedByGravity;
  s.canSleep = canSleep && !neverSleep_;
  s.debris = debris;
  s.locks[0] = lockMoveX, s.locks[1] = lockMoveY, s.locks[2] = lockMoveZ;
  s.locks[3] = lockTurnX, s.locks[4] = lockTurnY, s.locks[5] = lockTurnZ;
  s.centerOfMass = centerOfMass;
  return s;
}

bool RigidBody::Finite(Vec3 v, const char* what) {
  if (IsFinite(v)) return true;
  PhysicsWorld::WarnOnce(
      warned_, kWarnNaN,
      fmt::format("Physics: {} was given a {} that is not a number; it is ignored", Owner().Path(), what));
  return false;
}

Vec3 RigidBody::Velocity() const { return inSimulation_ ? FromBt(bt_->getLinearVelocity()) : pendingVelocity_; }

void RigidBody::SetVelocity(Vec3 v) {
  if (!Finite(v, "velocity")) return;
  if (!inSimulation_) {
    pendingVelocity_ = v;
    return;
  }
  // Masked by the locks as the fields say now; changed locks reach Bullet only at the next step.
  bt_->setLinearVelocity(ToBt(Vec3{lockMoveX ? 0 : v.x, lockMoveY ? 0 : v.y, lockMoveZ ? 0 : v.z}));
  // A zero velocity does not wake a sleeping body.
  if (LengthSquared(v) > 0) bt_->activate(true);
}

Vec3 RigidBody::AngularVelocity() const {
  return inSimulation_ ? FromBt(bt_->getAngularVelocity()) : pendingAngularVelocity_;
}

void RigidBody::SetAngularVelocity(Vec3 w) {
  if (!Finite(w, "turn rate")) return;
  if (!inSimulation_) {
    pendingAngularVelocity_ = w;
    return;
  }
  bt_->setAngularVelocity(ToBt(Vec3{lockTurnX ? 0 : w.x, lockTurnY ? 0 : w.y, lockTurnZ ? 0 : w.z}));
  if (LengthSquared(w) > 0) bt_->activate(true);
}

// Bullet places a body's origin at its centre of mass; outside the simulation the point comes from
// the object's transform and the local offset.
Vec3 RigidBody::WorldCenterOfMass() const {
  if (inSimulation_) return FromBt(bt_->getCenterOfMassPosition());
  const Transform& t = GetTransform();
  return t.TransformPoint(centerOfMass);
}

// Linear velocity plus spin cross arm: turning at (0, 2, 0), a point 3 along x from the centre
// gains (0, 0, -6). Bullet wants the arm as an offset from the centre in world axes.
Vec3 RigidBody::VelocityAt(Vec3 worldPoint) const {
  if (!inSimulation_) return pendingVelocity_ + Cross(pendingAngularVelocity_, worldPoint - WorldCenterOfMass());
  return FromBt(bt_->getVelocityInLocalPoint(ToBt(worldPoint) - bt_->getCenterOfMassPosition()));
}

// Kinds that ignore mass are multiplied by the mass at the time of the call, so dividing by it
// later gives the asked change: SpeedChange 3 on mass 10 is stored as impulse 30.
void RigidBody::ApplyForce(Vec3 force, ForceKind kind) {
  if (!Finite(force, "force") || kinematic) return;
  switch (kind) {
    case ForceKind::Force: force_ += force; break;
    case ForceKind::Acceleration: force_ += force * mass; break;
    case ForceKind::Impulse: impulse_ += force; break;
    case ForceKind::SpeedChange: impulse_ += force * mass; break;
  }
  hasPush_ = true;
}

void RigidBody::ApplyForceAt(Vec3 force, Vec3 worldPoint, ForceKind kind) {
  if (!Finite(force, "force") || !Finite(worldPoint, "force position") || kinematic) return;
  const bool massFree = kind == ForceKind::Acceleration || kind == ForceKind::SpeedChange;
  Vec3 f = massFree ? force * mass : force;
  const bool atOnce = kind == ForceKind::Impulse || kind == ForceKind::SpeedChange;
  // The arm is fixed at the call, so later movement does not alter the torque. A force (0, 0, 10)
  // at arm (2, 0, 0) adds torque (0, -20, 0).
  Vec3 arm = worldPoint - WorldCenterOfMass();
  if (atOnce) {
    impulse_ += f;
    angularImpulse_ += Cross(arm, f);
  } else {
    force_ += f;
    torque_ += Cross(arm, f);
  }
  hasPush_ = true;
}

void RigidBody::ApplyTorque(Vec3 torque, ForceKind kind) {
  if (!Finite(torque, "torque") || kinematic) return;
  switch (kind) {
    case ForceKind::Force: torque_ += torque; break;
    case ForceKind::Impulse: angularImpulse_ += torque; break;
    // Mass-free kinds need the body's inertia: they become impulses when the step starts.
    case ForceKind::Acceleration: angularAcceleration_ += torque; break;
    case ForceKind::SpeedChange: angularSpeedChange_ += torque; break;
  }
  hasPush_ = true;
}

// The push falls off linearly with distance and acts through the centre of mass, so it adds no
// spin. With radius 10 and the body 2.5 away, share is 0.75; a radius of zero or less means full
// strength at any distance.
void RigidBody::ApplyExplosion(float strength, Vec3 centre, float radius, float upwardLift, ForceKind kind) {
  if (!Finite(centre, "explosion centre") || !Finite(Vec3{strength, radius, upwardLift}, "explosion strength") ||
      kinematic)
    return;
  Vec3 nearest = WorldCenterOfMass();
  if (inSimulation_) {
    btVector3 lo, hi;
    bt_->getAabb(lo, hi);
    Vec3 l = FromBt(lo), h = FromBt(hi);
    // Clamping to the bounding box gives its closest point, so a large body is hit by its near
    // side; a blast inside the box has distance 0 and full strength.
    nearest = {std::clamp(centre.x, l.x, h.x), std::clamp(centre.y, l.y, h.y), std::clamp(centre.z, l.z, h.z)};
  }
  float d = Distance(nearest, centre);
  float share = 1;
  if (radius > 0) {
    if (d > radius) return;
    share = 1 - d / radius;
  }
  // Lowering the source tilts the direction upwards without changing the falloff, already worked
  // out from the real centre.
  Vec3 from = centre - Vec3{0, upwardLift, 0};
  Vec3 dir = Normalize(WorldCenterOfMass() - from);
  // A source exactly at the centre of mass gives no direction.
  if (LengthSquared(dir) == 0) dir = Vec3::Up();
  ApplyForce(dir * (strength * share), kind);
}

// A body that Bullet has only marked as ready to sleep still counts as awake.
bool RigidBody::IsAsleep() const { return inSimulation_ && bt_->getActivationState() == ISLAND_SLEEPING; }

void RigidBody::PutToSleep() {
  if (!inSimulation_ || kinematic) return;
  bt_->setLinearVelocity(btVector3(0, 0, 0));
  bt_->setAngularVelocity(btVector3(0, 0, 0));
  // A body that may not sleep is still stopped, but stays active.
  if (canSleep && !neverSleep_) bt_->setActivationState(ISLAND_SLEEPING);
}

void RigidBody::Wake() {
  if (inSimulation_) bt_->activate(true);
}

// Changes the fields only; the velocity setters obey them at once.
void RigidBody::LockAll() {
  lockMoveX = lockMoveY = lockMoveZ = true;
  lockTurnX = lockTurnY = lockTurnZ = true;
}

void RigidBody::UnlockAll() {
  lockMoveX = lockMoveY = lockMoveZ = false;
  lockTurnX = lockTurnY = lockTurnZ = false;
}

// Also clears the pending velocities, but leaves the sleep state and any pushes already summed as
// they are.
void RigidBody::Stop() {
  pendingVelocity_ = pendingAngularVelocity_ = {};
  if (!inSimulation_) return;
  bt_->setLinearVelocity(btVector3(0, 0, 0));
  bt_->setAngularVelocity(btVector3(0, 0, 0));
}

// Registering does not put the body in the simulation yet; velocities set until then are kept as
// pending.
void RigidBody::OnEnable() { PhysicsWorld::Of(Owner().GetWorld()).Register(*this); }

void RigidBody::OnDisable() {
  if (registered_ && world_) world_->Unregister(*this);
}

// Lists settings and parameterless operations; pending velocities and summed pushes are running
// state and stay out.
void RigidBody::Reflect(TypeBuilder<RigidBody>& t) {
  t.Field("mass", &RigidBody::mass)
      .Field("linearDamping", &RigidBody::linearDamping)
      .Field("angularDamping", &RigidBody::angularDamping)
      .Field("kinematic", &RigidBody::kinematic)
      .Field("affectedByGravity", &RigidBody::affectedByGravity)
      .Field("centerOfMass", &RigidBody::centerOfMass)
      .Field("lockMoveX", &RigidBody::lockMoveX)
      .Field("lockMoveY", &RigidBody::lockMoveY)
      .Field("lockMoveZ", &RigidBody::lockMoveZ)
      .Field("lockTurnX", &RigidBody::lockTurnX)
      .Field("lockTurnY", &RigidBody::lockTurnY)
      .Field("lockTurnZ", &RigidBody::lockTurnZ)
      .Field("interpolate", &RigidBody::interpolate)
      .Field("canSleep", &RigidBody::canSleep)
      .Field("debris", &RigidBody::debris)
      .Op("Wake", &RigidBody::Wake)
      .Op("PutToSleep", &RigidBody::PutToSleep)
      .Op("LockAll", &RigidBody::LockAll)
      .Op("UnlockAll", &RigidBody::UnlockAll)
      .Op("Stop", &RigidBody::Stop)
      .Op("IsAsleep", &RigidBody::IsAsleep);
}

}  // namespace rr
