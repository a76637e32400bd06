// The physics of one World, on Bullet: its rigid bodies, colliders and zones, the fixed step,
// contacts, and the queries (colliders in a sphere, ray casts).
//
// It is a WorldSystem: the World's fixed-step loop calls PhysicsStep every 0.02 s of scaled time
// (none at time scale 0), after the FixedUpdate pass. One step:
//   1. new bodies and colliders join (they wait from when they are enabled until here, or until
//      the end of the frame, whichever comes first); changed shapes are rebuilt;
//   2. bodies take their fields, teleports (transforms the game moved) and the forces added
//      since the last step; step listeners (vehicles) apply their inputs;
//   3. Bullet advances the step in `substeps` equal substeps (2 by default: 100 Hz, where 200 Hz
//      cost twice as much and drove no differently), fast bodies sweeping their motion, so a
//      box dropped from 10 m does not sink into the ground;
//   4. the bodies' objects move to the new poses, then listeners read their results;
//   5. contacts and zone overlaps of the whole step (any substep) are merged per pair of objects
//      and delivered as enter / stay / exit to the enabled components of both objects, and of
//      the rigid body's object when the collider sits on a child.
// Everything is kept in creation order, so the same inputs give the same results. Bodies set to
// interpolate are drawn between their last two poses: Render places them, EndFrame puts them
// back, so game code only ever reads the poses of physics steps.
//
// A component finds its physics through PhysicsWorld::Of(world), which installs it on first use.
#pragma once

#include "platform/engine/core/Math.hpp"
#include "platform/engine/core/World.hpp"
#include "platform/physics/ContactTracker.hpp"
#include "platform/physics/RayHit.hpp"
#include "platform/physics/StepWorld.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class btCollisionShape;
class btCompoundShape;
class btTransform;
class btDefaultCollisionConfiguration;
class btCollisionDispatcher;
class btBroadphaseInterface;
class btSequentialImpulseConstraintSolver;
struct btOverlapFilterCallback;

namespace rr {

class Collider;
class Component;
class RigidBody;
class ShapeData;
class StepListener;

class PhysicsWorld : public WorldSystem, private StepWorld::Hooks {
 public:
  explicit PhysicsWorld(World& world);
  ~PhysicsWorld() override;

  // The world's physics, installed on first use.
  static PhysicsWorld& Of(World& world);
  static PhysicsWorld* Find(const World& world);
  // The current world's physics.
  static PhysicsWorld& Current();

  int Order() const override { return -100; }
  void PhysicsStep(float dt) override;
  void Render() override;
  void EndFrame() override;

  Vec3 Gravity() const { return gravity_; }
  void SetGravity(Vec3 g);
  // Internal substeps per physics step (1 to 16).
  int Substeps() const { return substeps_; }
  void SetSubsteps(int n);
  // Length of one internal substep of the running (or last) step, in seconds.
  float SubstepSeconds() const { return substepSeconds_; }

  // Every collider within `radius` of `centre` (touching counts), in creation order.
  std::vector<Collider*> CollidersInSphere(Vec3 centre, float radius, bool includeZones = true);
  // The nearest collider along the ray within `maxDistance`; zones only when asked.
  bool CastRay(Vec3 origin, Vec3 direction, float maxDistance, RayHit& hit, bool includeZones = false);
  // The nearest collider along the ray when it belongs to a body other than `ignore`; false
  // when nothing is in the way or a collider of no body (ground, ramps, walls) is nearer. The
  // same answer as CastRay's with `hit.body` tested, but the static world's meshes are only
  // tested up to the body found, and the ignored body (a vehicle looking ahead from its own
  // bumper) not at all.
  bool CastRayAtBodies(Vec3 origin, Vec3 direction, float maxDistance, RayHit& hit, const RigidBody* ignore = nullptr);

  // Listeners run in the order they were added.
  void AddListener(StepListener* listener);
  void RemoveListener(StepListener* listener);

  // Brings new bodies and colliders in and rebuilds changed shapes now (the step, the end of the
  // frame and every query do this themselves).
  void Flush();

  StepWorld& Bullet() { return *dynamics_; }
  size_t BodiesInSimulation() const;
  uint64_t StepCount() const { return steps_; }

  // --- Used by RigidBody and Collider ---
  void Register(RigidBody& body);
  void Unregister(RigidBody& body);
  void Register(Collider& collider);
  void Unregister(Collider& collider);
  void MarkDirty(RigidBody& body);
  void MarkDirty(Collider& collider);
  // Logs `text` once per component and kind of problem.
  static void WarnOnce(uint8_t& warned, uint8_t bit, const std::string& text);
  // The collider behind a Bullet object (and the part of a body's shape), or null.
  static Collider* ColliderOf(const btCollisionObject* object, int partIndex);
  static RigidBody* BodyOf(const btCollisionObject* object);
  // True when every part index of the object names the same collider (no compound shape).
  static bool SinglePart(const btCollisionObject* object);

 private:
  // Which colliders a ray tests: all, only those of bodies, or only those of none.
  enum class RayTargets { All, Bodies, NoBodies };
  bool CastRayAt(Vec3 origin, Vec3 direction, float maxDistance, RayHit& hit, bool includeZones, RayTargets targets,
                 const RigidBody* ignore = nullptr);
  void BeforeSubstep(int index) override;

  RigidBody* NearestBody(const Collider& c) const;
  void Bind(Collider& c);
  void Unbind(Collider& c);
  void ClaimColliders(RigidBody& b);
  // Builds the body anew from its settings and colliders, in these steps:
  void Rebuild(RigidBody& b);
  // out of the simulation, keeping the old shapes alive until the body has its new one;
  void TakeApart(RigidBody& b, std::unique_ptr<btCompoundShape>& oldCompound,
                 std::vector<std::unique_ptr<ShapeData>>& oldParts);
  // a shape per solid collider, placed relative to the body (`toBody`), and the zones apart;
  void GatherParts(RigidBody& b, bool dynamic, const btTransform& toBody, std::vector<btTransform>& placed,
                   std::vector<Collider*>& zones);
  // the body's shape: its one part, a compound of them, or the placeholder;
  btCollisionShape* AssembleShape(RigidBody& b, const std::vector<btTransform>& placed);
  // the Bullet body, made on first use, with mass, flags, locks and sweep from its settings;
  void SetUpBody(RigidBody& b, btCollisionShape* shape, const btTransform& pose);
  // and each zone as an object of its own that follows the body.
  void AddBodyZone(RigidBody& b, Collider& z, const btTransform& bodyT, const btTransform& toBody);
  void TakeOut(RigidBody& b);
  void BuildStatic(Collider& c);
  void RemoveStatic(Collider& c);
  void PlaceZone(Collider& zone, const btTransform& bodyTransform);
  void SyncStatics();
  void SyncBodies(float dt);
  // Members of `b` whose nearest body is no longer `b` leave it.
  void ReleaseStrays(RigidBody& b);
  void WriteBack();
  void RefreshObjectKeys(SceneObject& o);
  void RestoreInterpolated();
  void LeaveOut(RigidBody& b, bool wasIn, uint8_t bit, const std::string& text);

  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btBroadphaseInterface> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btOverlapFilterCallback> filter_;
  std::unique_ptr<StepWorld> dynamics_;
  std::unique_ptr<btCollisionShape> placeholder_;  // the shape of a body that has only zones
  World& owner_;

  Vec3 gravity_{0, -9.81f, 0};
  int substeps_ = 2;
  float substepSeconds_ = 0.01f;
  uint64_t nextSerial_ = 0;
  uint64_t steps_ = 0;
  bool dirty_ = false;
  bool zonesDirty_ = true;
  bool listenersDirty_ = false;

  std::vector<RigidBody*> bodies_;    // registered, by serial
  std::vector<Collider*> statics_;    // static colliders and zones in the simulation, by serial
  std::vector<Collider*> bodyZones_;  // zones that follow a body, by serial
  std::vector<RigidBody*> pendingBodies_;
  std::vector<Collider*> pendingColliders_;
  std::vector<StepListener*> listeners_;
  uint64_t leaves_ = 0;  // components that left the simulation so far
  ContactTracker contacts_{leaves_};
};

}  // namespace rr
