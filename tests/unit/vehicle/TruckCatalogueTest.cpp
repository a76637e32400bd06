// The playable trucks, in catalogue order: each carries the game's components wired to its own
// controller, body and effects, starts switched off, and drives the test track: it settles on
// its wheels, pulls away straight, turns without rolling over and clears the ramp and the jump.
// Their tunings differ from one another.
#include "platform/engine/presentation/Camera.hpp"
#include "platform/engine/presentation/MeshRenderer.hpp"
#include "platform/engine/scene/SceneLoader.hpp"
#include "platform/engine/scene/SceneManager.hpp"
#include "platform/engine/scene/Template.hpp"
#include "platform/physics/RigidBody.hpp"
#include "platform/vehicle/FollowCamera.hpp"
#include "platform/vehicle/VehicleController.hpp"
#include "platform/vehicle/Wheel.hpp"
#include "support/TestWorld.hpp"
#include "vehicle/VehicleBoosterEffect.hpp"
#include "vehicle/VehiclePlayer.hpp"
#include "vehicle/VehicleTransformReset.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace rr::test {
namespace {

// The catalogue files are numbered from 0, so this covers truck_0 to truck_3. A truck added to the
// catalogue is tested only once this count is raised.
constexpr int kTrucks = 4;

std::string PrefabPath(int i) { return "prefabs/trucks/truck_" + std::to_string(i) + ".json"; }

// The test track with its own truck replaced by catalogue truck `index`, switched on at `pose`.
class CatalogueTrack {
 public:
  // Checks here are EXPECT because GoogleTest's ASSERT macros cannot be used in a constructor. If
  // the prefab cannot be read, the first reader error goes into the failure text.
  CatalogueTrack(int index, Vec3 position) {
    EXPECT_TRUE(t.world().Scenes().LoadNow("testtrack"));
    t.world().Destroy(t.Find("Truck"));
    std::vector<std::string> errors;
    auto prefab = SceneLoader::ReadPrefab(PrefabPath(index), t.world().Assets(), errors);
    EXPECT_TRUE(prefab) << (errors.empty() ? "" : errors.front());
    truck = t.world().Spawn(Template::FromPrefab(prefab), position, Quat::Identity());
    EXPECT_FALSE(truck->ActiveSelf()) << "switched on when the level starts";
    truck->SetActive(true);
    t.Find("Main Camera")->GetComponent<FollowCamera>()->SetTarget(truck);
    controller = truck->GetComponent<VehicleController>();
    body = truck->GetComponent<RigidBody>();
  }
  // A queued press stays in force over the following steps until Let queues its release, so one
  // call is enough for a whole driving loop.
  void Hold(const char* control) { t.world().Input().QueuePress(control); }
  void Let(const char* control) { t.world().Input().QueueRelease(control); }
  Vec3 Position() const { return truck->transform.Position(); }
  // The cosine of the tilt from vertical: 1 upright, 0 on its side, -1 on its roof. The limits
  // used below are 0.999 for about 2.6 degrees, 0.9 for about 26 and 0.7 for about 46.
  float UpDot() const { return Dot(truck->transform.Up(), Vec3::Up()); }
  // An empty wheel list also gives true, so the result means something only for a truck known to
  // have wheels.
  bool AllGrounded() const {
    for (const auto& w : controller->wheels)
      if (!w->grounded) return false;
    return true;
  }

  TestWorld t;
  // These three point into the world held by t and are of use only as long as this object lives.
  SceneObject* truck = nullptr;
  VehicleController* controller = nullptr;
  RigidBody* body = nullptr;
};

TEST(TruckCatalogueTest, EachTruckCarriesTheGameComponentsWiredToItsOwnParts) {
  for (int i = 0; i < kTrucks; ++i) {
    SCOPED_TRACE(PrefabPath(i));
    CatalogueTrack track(i, {-60, 1, -60});
    SceneObject* truck = track.truck;
    ASSERT_NE(track.controller, nullptr);
    ASSERT_NE(track.body, nullptr);
    EXPECT_EQ(truck->Tag(), "Player");
    auto* player = truck->GetComponent<VehiclePlayer>();
    auto* booster = truck->GetComponent<VehicleBoosterEffect>();
    auto* reset = truck->GetComponent<VehicleTransformReset>();
    ASSERT_NE(player, nullptr);
    ASSERT_NE(booster, nullptr);
    ASSERT_NE(reset, nullptr);
    // These references are checked before the first step. The booster's controller and stored
    // torque are looked at only after the 1.5 s below, when the start routines have run.
    EXPECT_EQ(player->vehicleController.Get(), track.controller);
    EXPECT_EQ(player->vehicleBody.Get(), track.body);
    EXPECT_EQ(player->vehicleBoosterEffect.Get(), booster);
    EXPECT_EQ(player->vehicleTransformReset.Get(), reset);
    EXPECT_EQ(player->rotationSpeed, 140);
    ASSERT_TRUE(player->coinEmitterAnchor);
    // Being set is not enough: the anchor must hang under this very truck, or coins would come
    // from some other object.
    EXPECT_TRUE(player->coinEmitterAnchor->transform.IsChildOf(*truck));
    ASSERT_TRUE(player->cameraOrbit);
    EXPECT_FALSE(player->cameraOrbit->ActiveSelf()) << "switched on at the level's end";
    EXPECT_NE(player->cameraOrbit->GetComponentInChildren<Camera>(true), nullptr);
    ASSERT_FALSE(player->confettiParticles.empty());
    for (const auto& ps : player->confettiParticles) {
      ASSERT_TRUE(ps);
      EXPECT_FALSE(ps->Owner().ActiveSelf()) << "switched on at the level's end";
    }
    EXPECT_TRUE(booster->use_particles);
    ASSERT_EQ(booster->boostParticles.size(), 2u);
    EXPECT_TRUE(booster->use_sound);
    EXPECT_FALSE(booster->SoundKey.empty());
    for (const auto& key : booster->SoundKey) EXPECT_FALSE(key.empty());
    EXPECT_EQ(booster->boostMultiplier, 2);

    track.t.Advance(1.5);
    EXPECT_EQ(booster->carController.Get(), track.controller);
    // No boost has run yet, so the stored torque must equal the controller's current one.
    EXPECT_EQ(booster->originalTorque, track.controller->maxEngineTorque);
    for (const auto& ps : booster->boostParticles) {
      ASSERT_TRUE(ps);
      EXPECT_TRUE(ps->Owner().transform.IsChildOf(*truck));
      EXPECT_FALSE(ps->IsPlaying()) << "only during a boost";
    }
    EXPECT_EQ(reset->wheels.size(), 4u);
    EXPECT_TRUE(track.AllGrounded()) << "it settles on its wheels";
    EXPECT_EQ(reset->stuckTimer, 0);
    EXPECT_EQ(track.controller->steeringMode, SteeringMode::Simple) << "the start routine ran";
    EXPECT_EQ(track.body->angularDamping, 2);
    EXPECT_GT(track.UpDot(), 0.999f);
  }
}

// The truck is first timed to 40 km/h, then braked to 20 and steered right through 90 degrees. The
// phases share one run, so the turn starts from wherever the braking ended.
TEST(TruckCatalogueTest, EachTruckPullsAwayStraightAndTurnsWithoutRollingOver) {
  for (int i = 0; i < kTrucks; ++i) {
    SCOPED_TRACE(PrefabPath(i));
    CatalogueTrack track(i, {-60, 1, -60});
    track.t.Advance(1.5);
    track.Hold("throttle");
    double seconds = 0;
    while (track.controller->speed < 40 && seconds < 6) track.t.Step(1), seconds += 0.02;
    EXPECT_LT(seconds, 6) << "40 km/h within 6 s";
    EXPECT_NEAR(track.Position().x, -60, 0.5f) << "straight";

    // Full lock at a steady 20 km/h: a quarter turn on its wheels.
    track.Let("throttle");
    track.Hold("brake");
    while (track.controller->ForwardSpeed() > 20) track.t.Step(1);
    track.Let("brake");
    track.Hold("steer_right");
    float turned = 0, lowestUp = 1;
    float yaw = track.truck->transform.Euler().y;
    for (int f = 0; f < 600 && turned < 90; ++f) {
      // Pressing below 20 km/h and releasing from 20 up keeps the speed close to 20 through the
      // turn, against what the steering takes away.
      if (track.controller->speed < 20) track.Hold("throttle");
      else track.Let("throttle");
      track.t.Step(1);
      const float now = track.truck->transform.Euler().y;
      // Adding up the signed change of each frame keeps the sum right where the yaw wraps: from
      // 359 to 1 adds 2, not -358.
      turned += DeltaAngle(yaw, now);
      yaw = now;
      // The lowest value of the whole turn is kept, so a truck that tips and falls back onto its
      // wheels still fails.
      lowestUp = std::min(lowestUp, track.UpDot());
    }
    EXPECT_GE(turned, 90);
    EXPECT_GT(lowestUp, 0.9f);
    EXPECT_TRUE(track.AllGrounded());
  }
}

// Starting from x = 0, each truck holds full throttle with no steering for 750 frames, 15 s, over
// both obstacles.
TEST(TruckCatalogueTest, EachTruckClearsTheRampAndTheJumpAndLandsOnItsWheels) {
  for (int i = 0; i < kTrucks; ++i) {
    SCOPED_TRACE(PrefabPath(i));
    CatalogueTrack track(i, {0, 1, 0});
    track.Hold("throttle");
    float lowestUp = 1;
    bool flew = false;
    for (int f = 0; f < 750; ++f) {
      track.t.Step(1);
      lowestUp = std::min(lowestUp, track.UpDot());
      // One frame beyond z = 130 and above 3.5 m is enough, and the flag stays set after the
      // landing.
      flew = flew || (track.Position().z > 130 && track.Position().y > 3.5f);
    }
    EXPECT_TRUE(flew) << "off the jump's kicker";
    EXPECT_GT(track.Position().z, 165) << "past the landing";
    EXPECT_NEAR(track.Position().x, 0, 3);
    // The limit is looser than the 0.9 of the flat turn, since the slopes and the flight tilt the
    // truck as well.
    EXPECT_GT(lowestUp, 0.7f) << "never tipped over";
    EXPECT_TRUE(track.AllGrounded());
    // A reset would lift the truck and set it upright, and the checks on its final state could
    // then pass for a truck that had landed badly.
    EXPECT_EQ(track.t.log().Count("Vehicle is stuck! Consider resetting."), 0);
  }
}

TEST(TruckCatalogueTest, TheTrucksDifferInPowerSpeedGripHandlingAndLooks) {
  // A set refuses a duplicate, so insert gives false for a repeat. The four tuning values are
  // compared as one tuple: two trucks may share a torque or a top speed as long as one of the four
  // differs. Names and model paths must each be unique by themselves.
  std::set<std::tuple<float, float, float, float>> tunings;
  std::set<std::string> names, looks;
  for (int i = 0; i < kTrucks; ++i) {
    SCOPED_TRACE(PrefabPath(i));
    CatalogueTrack track(i, {-60, 1, -60});
    const VehicleController& c = *track.controller;
    // The first wheel in the list stands for the truck's grip; the other wheels are not compared.
    const Wheel& front = *c.wheels.front();
    EXPECT_TRUE(tunings.insert({c.maxEngineTorque, c.topSpeed, front.grip, c.steerSpeed}).second);
    EXPECT_TRUE(names.insert(track.truck->Name()).second) << "the garage keys purchases by name";
    // Each truck draws a model of its own, painted with its own body material.
    SceneObject* body = track.truck->FindChild("Body");
    ASSERT_NE(body, nullptr);
    auto* mesh = body->GetComponent<MeshRenderer>();
    ASSERT_NE(mesh, nullptr);
    ASSERT_TRUE(mesh->model);
    // The paint material only has to exist. What is compared between trucks is the model's path.
    ASSERT_NE(mesh->SlotMaterial("Paint"), nullptr);
    EXPECT_TRUE(looks.insert(mesh->model.Path()).second);
  }
}

}  // namespace
}  // namespace rr::test
