// One physics step of the test track (1 truck, 100 loose crates, the ramp and the jump), three
// ways in the same run, each stepping its own copy of the same bodies:
//   EngineFrame  a whole engine frame of 20 ms (one fixed step): FixedUpdate pass, the physics
//                step with teleport checks, vehicle inputs and readouts, transforms written
//                back, contacts merged and delivered to the crates' components, then the rest of
//                the frame loop;
//   EngineStep   the physics system's step alone (PhysicsWorld::PhysicsStep);
//   BareBullet   a bare Bullet world with copies of the same bodies, shapes and raycast vehicle,
//                stepped in the same four substeps, nothing read back;
//   EngineWorldBulletOnly  (diagnostic) Bullet alone stepping the engine's own world.
// "Settled": the crates have come to rest and sleep; "Awake": they are kept awake while resting.
//
// SleepingCrates: a yard of N crates asleep on flat ground (0 and 400), a whole engine frame
// against bare Bullet stepping a copy of the same bodies; the cost a sleeping crate adds to a
// frame is the difference between N = 400 and N = 0, per crate, over each.
#include "app/App.hpp"
#include "platform/engine/core/Log.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/core/World.hpp"
#include "platform/engine/scene/SceneManager.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/Contact.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/physics/RigidBody.hpp"
#include "platform/vehicle/VehicleRaycaster.hpp"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>
#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Counts what the crates hear, so delivery has a receiver that does something.
class ContactTally : public rr::Component {
 public:
  static inline long heard = 0;
  void OnContactEnter(const rr::Contact&) override { ++heard; }
  void OnContactStay(const rr::Contact&) override { ++heard; }
  void OnContactExit(const rr::Contact&) override { ++heard; }
  static void Reflect(rr::TypeBuilder<ContactTally>&) {}
};

struct Bare {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  rr::StepWorld world{&dispatcher, &broadphase, &solver, &config};
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  std::unique_ptr<rr::VehicleRaycaster> raycaster;
  std::unique_ptr<btRaycastVehicle> vehicle;
};

struct Track {
  rr::World* world = nullptr;
  rr::PhysicsWorld* physics = nullptr;
  std::vector<rr::SceneObject*> crates;
  std::unique_ptr<Bare> bare;
};

// A copy of every Bullet object of the engine's world (shapes shared), and of its vehicle.
std::unique_ptr<Bare> CopyToBareWorld(rr::StepWorld& from) {
  auto b = std::make_unique<Bare>();
  b->world.setGravity(from.getGravity());
  b->world.setForceUpdateAllAabbs(from.getForceUpdateAllAabbs());  // the same world settings
  btRigidBody* chassis = nullptr;
  const btRigidBody* sourceChassis = nullptr;
  for (int a = 0; a < from.ActionCount(); ++a)
    if (auto* v = dynamic_cast<btRaycastVehicle*>(from.Action(a))) sourceChassis = v->getRigidBody();
  for (int i = 0; i < from.getNumCollisionObjects(); ++i) {
    btCollisionObject* src = from.getCollisionObjectArray()[i];
    btBroadphaseProxy* proxy = src->getBroadphaseHandle();
    if (const btRigidBody* rb = btRigidBody::upcast(src)) {
      btVector3 inertia = rb->getLocalInertia();
      btScalar mass = rb->getInvMass() > 0 ? 1 / rb->getInvMass() : 0;
      btRigidBody::btRigidBodyConstructionInfo ci(mass, nullptr, const_cast<btCollisionShape*>(rb->getCollisionShape()),
                                                  inertia);
      auto copy = std::make_unique<btRigidBody>(ci);
      copy->setWorldTransform(rb->getWorldTransform());
      copy->setInterpolationWorldTransform(rb->getWorldTransform());
      copy->setLinearVelocity(rb->getLinearVelocity());
      copy->setAngularVelocity(rb->getAngularVelocity());
      copy->setCollisionFlags(rb->getCollisionFlags());
      copy->setFriction(rb->getFriction());
      copy->setRestitution(rb->getRestitution());
      copy->setDamping(0, 0);
      copy->setLinearFactor(rb->getLinearFactor());
      copy->setAngularFactor(rb->getAngularFactor());
      copy->setCcdMotionThreshold(rb->getCcdMotionThreshold());
      copy->setCcdSweptSphereRadius(rb->getCcdSweptSphereRadius());
      copy->forceActivationState(rb->getActivationState());
      copy->setDeactivationTime(rb->getDeactivationTime());
      b->world.addRigidBody(copy.get(), proxy->m_collisionFilterGroup, proxy->m_collisionFilterMask);
      if (rb == sourceChassis) chassis = copy.get();
      b->objects.push_back(std::move(copy));
    } else {
      auto copy = std::make_unique<btCollisionObject>();
      copy->setCollisionShape(const_cast<btCollisionShape*>(src->getCollisionShape()));
      copy->setWorldTransform(src->getWorldTransform());
      copy->setCollisionFlags(src->getCollisionFlags());
      copy->setFriction(src->getFriction());
      copy->forceActivationState(src->getActivationState());
      // Bullet's own default filtering: scenery never pairs with scenery.
      const bool staticObject = src->getCollisionFlags() & btCollisionObject::CF_STATIC_OBJECT;
      b->world.addCollisionObject(
          copy.get(), staticObject ? btBroadphaseProxy::StaticFilter : btBroadphaseProxy::DefaultFilter,
          staticObject ? btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter : btBroadphaseProxy::AllFilter);
      b->objects.push_back(std::move(copy));
    }
  }
  for (int a = 0; a < from.ActionCount(); ++a) {
    auto* v = dynamic_cast<btRaycastVehicle*>(from.Action(a));
    if (!v || !chassis) continue;
    b->raycaster = std::make_unique<rr::VehicleRaycaster>(b->world, chassis);
    btRaycastVehicle::btVehicleTuning tuning;
    b->vehicle = std::make_unique<btRaycastVehicle>(tuning, chassis, b->raycaster.get());
    b->vehicle->setCoordinateSystem(v->getRightAxis(), v->getUpAxis(), v->getForwardAxis());
    for (int w = 0; w < v->getNumWheels(); ++w) {
      const btWheelInfo& s = v->getWheelInfo(w);
      btWheelInfo& d = b->vehicle->addWheel(s.m_chassisConnectionPointCS, s.m_wheelDirectionCS, s.m_wheelAxleCS,
                                            s.m_suspensionRestLength1, s.m_wheelsRadius, tuning, s.m_bIsFrontWheel);
      d.m_suspensionStiffness = s.m_suspensionStiffness;
      d.m_wheelsDampingCompression = s.m_wheelsDampingCompression;
      d.m_wheelsDampingRelaxation = s.m_wheelsDampingRelaxation;
      d.m_frictionSlip = s.m_frictionSlip;
      d.m_rollInfluence = s.m_rollInfluence;
      d.m_maxSuspensionTravelCm = s.m_maxSuspensionTravelCm;
      d.m_maxSuspensionForce = s.m_maxSuspensionForce;
      d.m_engineForce = s.m_engineForce;
      d.m_brake = s.m_brake;
      d.m_steering = s.m_steering;
    }
    b->world.addAction(b->vehicle.get());
  }
  return b;
}

void RegisterOnce() {
  static bool done = [] {
    App::RegisterAllTypes();
    rr::TypeRegistry::Instance().Add<ContactTally>("ContactTally");
    rr::Log::SetStderr(false);
    return true;
  }();
  (void)done;
}

// Only one engine world may exist at a time: the track's and the crate yards' take turns.
struct Yard {
  rr::World* world = nullptr;
  rr::PhysicsWorld* physics = nullptr;
  std::vector<rr::RigidBody*> crates;
  std::unique_ptr<Bare> bare;
  int count = -1;
};
Track* g_track = nullptr;
Yard* g_yard = nullptr;

void DropTrack() {
  if (!g_track) return;
  g_track->bare.reset();  // it shares the engine world's shapes
  delete g_track->world;
  delete g_track;
  g_track = nullptr;
}

void DropYard() {
  if (!g_yard) return;
  g_yard->bare.reset();
  delete g_yard->world;
  delete g_yard;
  g_yard = nullptr;
}

Track& TheTrack() {
  DropYard();
  if (!g_track)
    g_track = [] {
      RegisterOnce();
      auto* t = new Track;
      t->world = new rr::World(rr::WorldOptions{});
      App::InstallSystems(*t->world, true);
      t->world->Scenes().ReadBuild();
      if (!t->world->Scenes().LoadNow("testtrack")) std::abort();
      t->physics = &rr::PhysicsWorld::Of(*t->world);
      for (rr::SceneObject* o : t->world->FindAllWithTag("Crate")) {
        o->AddComponent<ContactTally>();
        t->crates.push_back(o);
      }
      t->world->Advance(6);  // the truck settles on its wheels, the crates come to rest and sleep
      t->bare = CopyToBareWorld(t->physics->Bullet());
      return t;
    }();
  return *g_track;
}

// N crates of 1 m on a 2 m grid, resting on flat ground, all asleep.
Yard& TheYard(int count) {
  DropTrack();
  if (g_yard && g_yard->count != count) DropYard();
  if (g_yard) return *g_yard;
  RegisterOnce();
  g_yard = new Yard;
  Yard& y = *g_yard;
  y.count = count;
  y.world = new rr::World(rr::WorldOptions{});
  App::InstallSystems(*y.world, true);
  y.physics = &rr::PhysicsWorld::Of(*y.world);
  rr::SceneObject* ground = y.world->CreateObject("Ground");
  ground->transform.SetPosition({0, -0.5f, 0});
  ground->AddComponent<rr::Collider>()->size = {200, 1, 200};
  for (int i = 0; i < count; ++i) {
    rr::SceneObject* crate = y.world->CreateObject("Crate");
    crate->transform.SetPosition({float(i % 20) * 2 - 19, 0.5f, float(i / 20) * 2 - 19});
    crate->AddComponent<rr::Collider>();
    auto* body = crate->AddComponent<rr::RigidBody>();
    body->mass = 10;
    y.crates.push_back(body);
  }
  y.world->Advance(8);  // settled and asleep
  y.bare = CopyToBareWorld(y.physics->Bullet());
  return y;
}

void ReportYard(benchmark::State& state, Yard& y) {
  int asleep = 0;
  for (rr::RigidBody* b : y.crates) asleep += b->IsAsleep();
  state.counters["crates_asleep"] = asleep;
  if (asleep != y.count) state.SkipWithError("not every crate is asleep");
}

void BM_SleepingCratesEngineFrame(benchmark::State& state) {
  Yard& y = TheYard(static_cast<int>(state.range(0)));
  for (auto _ : state) y.world->Frame();
  ReportYard(state, y);
}

void BM_SleepingCratesBareBullet(benchmark::State& state) {
  Yard& y = TheYard(static_cast<int>(state.range(0)));
  for (auto _ : state) y.bare->world.FixedStep(0.02f, y.physics->Substeps(), nullptr);
  ReportYard(state, y);
}

void SetCratesAwake(Track& t, bool awake) {
  auto apply = [&](btCollisionObject* o) {
    if (btRigidBody* rb = btRigidBody::upcast(o); rb && rb->getInvMass() > 0 && rb->getMass() < 100)
      rb->forceActivationState(awake ? DISABLE_DEACTIVATION : ACTIVE_TAG);
  };
  for (int i = 0; i < t.physics->Bullet().getNumCollisionObjects(); ++i)
    apply(t.physics->Bullet().getCollisionObjectArray()[i]);
  for (auto& o : t.bare->objects) apply(o.get());
  // Let both settle into the state: asleep again takes the sleep delay.
  for (int i = 0; i < 150; ++i) {
    t.world->Frame();
    t.bare->world.FixedStep(0.02f, t.physics->Substeps(), nullptr);
  }
}

void Report(benchmark::State& state, Track& t) {
  int awake = 0;
  for (rr::SceneObject* c : t.crates) awake += !c->GetComponent<rr::RigidBody>()->IsAsleep();
  state.counters["crates_awake"] = awake;
}

void BM_EngineFrame(benchmark::State& state) {
  Track& t = TheTrack();
  SetCratesAwake(t, state.range(0));
  long heardBefore = ContactTally::heard;
  for (auto _ : state) t.world->Frame();
  state.counters["contacts_heard_per_step"] = double(ContactTally::heard - heardBefore) / double(state.iterations());
  Report(state, t);
}

void BM_EngineStep(benchmark::State& state) {
  Track& t = TheTrack();
  SetCratesAwake(t, state.range(0));
  for (auto _ : state) t.physics->PhysicsStep(0.02f);
  Report(state, t);
}

// Diagnostic: Bullet alone stepping the engine's own world (no reading back, no contacts), to
// tell the layer's own work from differences between the two Bullet worlds.
void BM_EngineWorldBulletOnly(benchmark::State& state) {
  Track& t = TheTrack();
  SetCratesAwake(t, state.range(0));
  for (auto _ : state) t.physics->Bullet().FixedStep(0.02f, t.physics->Substeps(), nullptr);
  Report(state, t);
}

void BM_BareBullet(benchmark::State& state) {
  Track& t = TheTrack();
  SetCratesAwake(t, state.range(0));
  for (auto _ : state) t.bare->world.FixedStep(0.02f, t.physics->Substeps(), nullptr);
  int awake = 0;
  for (auto& o : t.bare->objects)
    if (btRigidBody* rb = btRigidBody::upcast(o.get()); rb && rb->getInvMass() > 0 && rb->getMass() < 100)
      awake += rb->isActive();
  state.counters["crates_awake"] = awake;
}

}  // namespace

// Arg 0: settled (crates asleep); 1: crates kept awake.
BENCHMARK(BM_BareBullet)->ArgName("awake")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineWorldBulletOnly)->ArgName("awake")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineStep)->ArgName("awake")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineFrame)->ArgName("awake")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SleepingCratesBareBullet)->ArgName("crates")->Arg(0)->Arg(400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SleepingCratesEngineFrame)->ArgName("crates")->Arg(0)->Arg(400)->Unit(benchmark::kMicrosecond);
