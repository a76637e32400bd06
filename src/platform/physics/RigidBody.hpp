// A body the physics moves: its object (and the colliders on it and below it) follow the
// simulation after each physics step, and forces act on it.
//
// The fields are plain values the game may change at any time; the simulation takes them at the
// start of the next step. Forces, torques and explosions added between steps (say by a per-frame
// boost) act during the next step and are then cleared; added inside FixedUpdate they act in
// the step that follows it. Moving the object's transform directly (a reset, a snap, a spin)
// teleports the body there, keeping its velocity, and clears interpolation. A kinematic body is
// moved only by its transform, ignores forces and gravity, and pushes dynamic bodies it meets.
// A resting body falls asleep after a while and wakes when something touches or pushes it.
//
// Bad input never reaches the simulation: a dynamic body without a solid collider or with a mass
// that is not positive is left out, and a force or velocity that is not a number is dropped;
// each is logged once with the object's path.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/Math.hpp"
#include "platform/engine/core/TypeRegistry.hpp"

#include <cstdint>
#include <memory>
#include <vector>

class btRigidBody;
class btCompoundShape;

namespace rr {

struct PairFilter;
class Collider;
class PhysicsWorld;
class ShapeData;

// How a force-like value is meant. Force and Acceleration act over the step; Impulse and
// SpeedChange act at once when the step starts. Acceleration and SpeedChange ignore the mass.
enum class ForceKind { Force, Acceleration, Impulse, SpeedChange };
void ReflectEnum(EnumBuilder<ForceKind>& e);

class RigidBody : public Component {
 public:
  float mass = 1;                // kilograms
  float linearDamping = 0;       // per second: each step the velocity shrinks by 1 / (1 + k dt)
  float angularDamping = 0.05f;  // the same for the turn rate
  bool kinematic = false;
  bool affectedByGravity = true;
  Vec3 centerOfMass{};  // in the object's space
  // Locked axes (world axes) do not move or turn, whatever pushes the body.
  bool lockMoveX = false, lockMoveY = false, lockMoveZ = false;
  bool lockTurnX = false, lockTurnY = false, lockTurnZ = false;
  // Draw the object between the last two physics poses when frames and steps do not line up.
  bool interpolate = false;
  bool canSleep = true;
  // A loose piece (a smashed prop's boards): it meets everything except other loose pieces, so
  // a heap of them pushed along costs no contacts among themselves.
  bool debris = false;

  RigidBody();
  ~RigidBody() override;

  // Metres per second; radians per second about the world axes.
  Vec3 Velocity() const;
  void SetVelocity(Vec3 v);
  Vec3 AngularVelocity() const;
  void SetAngularVelocity(Vec3 w);
  // The velocity at the start of the last physics step, before it resolved any hit.
  Vec3 VelocityBeforeStep() const { return preStepVelocity_; }
  // Velocity of a point fixed to the body, in world space.
  Vec3 VelocityAt(Vec3 worldPoint) const;
  Vec3 WorldCenterOfMass() const;

  void ApplyForce(Vec3 force, ForceKind kind = ForceKind::Force);
  void ApplyForceAt(Vec3 force, Vec3 worldPoint, ForceKind kind = ForceKind::Force);
  void ApplyTorque(Vec3 torque, ForceKind kind = ForceKind::Force);
  // Pushes the body away from `centre` with `strength` falling off linearly to nothing at
  // `radius` (measured to the nearest point of the body's bounds). For the push's direction the
  // centre counts as `upwardLift` metres lower, so bodies are thrown up as well as out.
  void ApplyExplosion(float strength, Vec3 centre, float radius, float upwardLift = 0,
                      ForceKind kind = ForceKind::Force);

  bool IsAsleep() const;
  void PutToSleep();
  void Wake();
  void LockAll();
  void UnlockAll();
  // Velocity and turn rate to zero.
  void Stop();
  // Never let the body sleep whatever `canSleep` says (vehicles: their wheels act on it).
  void KeepAwake(bool on) { neverSleep_ = on; }

  // True while the body takes part in the simulation.
  bool InSimulation() const { return inSimulation_; }
  // The Bullet body while in the simulation (for the vehicle kit), else null.
  btRigidBody* BulletBody() const { return inSimulation_ ? bt_.get() : nullptr; }
  // The colliders that move with this body, in creation order.
  const std::vector<Collider*>& Colliders() const { return members_; }

  void OnEnable() override;
  void OnDisable() override;

  // Creation order among the physics components of this world (0 until it first joins).
  uint64_t Serial() const { return serial_; }

  static void Reflect(TypeBuilder<RigidBody>& t);

 private:
  friend class PhysicsWorld;
  friend struct PairFilter;
  friend class ContactTracker;
  friend class Collider;

  struct Settings {
    float mass = 0;
    bool kinematic = false, gravity = true, canSleep = true, debris = false;
    bool locks[6] = {};
    Vec3 centerOfMass{};
    bool operator==(const Settings&) const = default;
  };
  Settings CurrentSettings() const;
  bool Finite(Vec3 v, const char* what);

  PhysicsWorld* world_ = nullptr;
  uint64_t serial_ = 0;
  uint64_t objectKey_ = 0;
  bool hasSolids_ = false;
  bool registered_ = false;
  bool pending_ = false;
  bool inSimulation_ = false;
  bool shapeDirty_ = true;
  bool neverSleep_ = false;  // set by the vehicle kit
  std::unique_ptr<btRigidBody> bt_;
  std::unique_ptr<btCompoundShape> compound_;
  std::vector<std::unique_ptr<ShapeData>> parts_;
  std::vector<Collider*> members_;        // every collider bound to this body, by serial
  std::vector<Collider*> partColliders_;  // the solid collider of each part (null once removed)
  Settings applied_;
  Vec3 builtScale_{1, 1, 1};
  uint64_t syncedVersion_ = 0;  // chain version of its object the simulation last took
  uint64_t interpVersion_ = 0;
  bool interpWritten_ = false;
  bool activeAtStart_ = false;
  uint8_t stillSteps_ = 0;  // kinematic: steps in a row the game left it in place (up to 2)
  // Accumulated until the next step, in world units.
  Vec3 force_{}, torque_{}, impulse_{}, angularImpulse_{};
  Vec3 angularAcceleration_{}, angularSpeedChange_{};
  bool hasPush_ = false;
  Vec3 preStepVelocity_{};
  Vec3 prevPosition_{}, curPosition_{};
  Quat prevRotation_{}, curRotation_{};
  Vec3 pendingVelocity_{}, pendingAngularVelocity_{};
  uint8_t warned_ = 0;
};

}  // namespace rr
