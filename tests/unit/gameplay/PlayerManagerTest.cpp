// The player truck's contact rules by tag: hurdles (red on their own material, hits up to the
// cap), the finish and fail latches, parking and the passenger scenes, checkpoints, coins and
// the timed stop; and the game's trucks carrying these hooks with their trigger zone.
#include "gameplay/GameManager.hpp"
#include "gameplay/Player.hpp"
#include "gameplay/PlayerManager.hpp"
#include "gameplay/TriggerManager.hpp"
#include "platform/engine/presentation/MeshRenderer.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/Contact.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/physics/RigidBody.hpp"
#include "support/TestWorld.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace rr::test {
namespace {

// A quaternion and its negation describe the same rotation, so the absolute dot product is
// compared. For unit quaternions, 0.99999 lets through a difference of about half a degree.
bool Same(Quat a, Quat b) { return std::abs(Dot(a, b)) > 0.99999f; }

// A truck body with its PlayerManager (cap of 3 hits), no gravity, and, when asked, the audio
// facade with the game's sound table; Touch hands an object to the truck's zone, Bump makes it
// collide with the truck.
struct TruckRig {
  // The audio scene is loaded and given its time before the truck exists, so sound players are
  // ready by the first contact a test makes.
  explicit TruckRig(bool withAudio = false) {
    if (withAudio) {
      EXPECT_TRUE(t.LoadScene(R"({ "objects": [ { "name": "Audio",
          "components": [ { "type": "AudioManager", "fields": { "sfxManager": { "ref": "sfx" } } } ],
          "children": [ { "id": "sfx", "name": "SFX", "components": [ { "type": "SFXManager",
              "fields": { "sfxAudioData": { "asset": "data/sounds.json" } } } ] } ] } ] })"));
      t.Advance(1.1);  // the sound players exist one second after the start
    }
    // Without gravity the truck keeps its height of 2 through every step, which the parking test
    // relies on when it compares positions exactly.
    PhysicsWorld::Of(t.world()).SetGravity({0, 0, 0});
    truck = t.Create("Truck");
    truck->SetTag("Player");
    truck->transform.SetPosition({0, 2, 0});
    body = truck->AddComponent<RigidBody>();
    pm = truck->AddComponent<PlayerManager>();
    pm->maxHit = 3;
    t.Step(1);
  }
  // The default place is about 70 units from the truck, so an object made without a position takes
  // part in a test through Touch or Bump rather than by overlapping the truck.
  SceneObject* Tagged(const std::string& name, const std::string& tag, Vec3 at = {50, 0, 50}) {
    SceneObject* o = t.Create(name);
    o->SetTag(tag);
    o->transform.SetPosition(at);
    return o;
  }
  int Plays(const std::string& clip) {
    const auto played = t.SoundsPlayed();
    return static_cast<int>(std::count(played.begin(), played.end(), clip));
  }
  // An existing collider is reused, so touching or bumping one object repeatedly presents the same
  // collider each time instead of adding another.
  static Collider& ColliderOf(SceneObject* o) {
    Collider* c = o->GetComponent<Collider>();
    return c ? *c : *o->AddComponent<Collider>();
  }
  // Calls the handler directly, so each call is exactly one zone entry and its effects can be
  // checked without stepping the world.
  void Touch(SceneObject* o) { pm->OnZoneEnter(ColliderOf(o)); }
  // Just the collider and the object are filled in; a handler that reads any other field of the
  // contact sees its default here.
  void Bump(SceneObject* o) {
    Contact c;
    c.collider = &ColliderOf(o);
    c.object = o;
    pm->OnContactEnter(c);
  }

  TestWorld t;
  // These pointers don't own anything: they refer to objects living in the world above and must
  // not be used after it is gone.
  SceneObject* truck = nullptr;
  RigidBody* body = nullptr;
  PlayerManager* pm = nullptr;
};

TEST(PlayerManagerTest, OnlyTheFirstOfTheFinishAndFailLinesLatches) {
  for (bool finishFirst : {true, false}) {
    SCOPED_TRACE(finishFirst);
    // The two CheckIf latches are static, so the second pass can expect 0 for the finish only if
    // setting up a new rig clears the 1 left by the first pass.
    TruckRig r;
    SceneObject* finish = r.Tagged("Finish", "Finish");
    SceneObject* fail = r.Tagged("Fail", "Fail");
    r.Touch(finishFirst ? finish : fail);
    r.Touch(finishFirst ? fail : finish);
    EXPECT_EQ(PlayerManager::CheckIfComplete, finishFirst ? 1 : 0);
    EXPECT_EQ(PlayerManager::CheckIfFail, finishFirst ? 0 : 1);
    EXPECT_EQ(r.pm->is_finish, finishFirst);
    EXPECT_EQ(r.pm->is_fail, !finishFirst);
    EXPECT_EQ(r.body->kinematic, !finishFirst) << "the fail line freezes the truck";
    // A freshly built body supplies the default drag, which shows that a finish line touched after
    // the fail line does not apply its drag of 5.
    EXPECT_FLOAT_EQ(r.body->angularDamping, finishFirst ? 5 : RigidBody().angularDamping);
    EXPECT_EQ(r.pm->IsScheduled("LevelComlete"), finishFirst);
  }
}

TEST(PlayerManagerTest, ASecondParkingSpotWhileParkedWaitsUntilThePassengerSceneHasEnded) {
  TruckRig r;
  SceneObject* spotA = r.Tagged("SpotA", "ParkingSpot", {10, 0, 5});
  // The quarter turn makes the spot's rotation differ from the truck's starting one, so the check
  // after parking proves that the truck was aligned.
  spotA->transform.SetEuler({0, 90, 0});
  spotA->AddComponent<TriggerManager>();
  SceneObject* spotB = r.Tagged("SpotB", "ParkingSpot", {-10, 0, -5});
  // This zone is never touched; its latches are set by hand below to show that parking at one spot
  // clears them on unrelated zones too.
  auto* other = r.t.Create("OtherZone")->AddComponent<TriggerManager>();
  SceneObject* pickUp = r.t.Create("PickUp");
  SceneObject* dropOff = r.t.Create("DropOff");
  SceneObject* seated = r.t.Create("Seated");
  // All three start switched off, so finding one active later proves that the door or the end of a
  // scene switched it on.
  for (SceneObject* o : {pickUp, dropOff, seated}) o->SetActive(false);
  r.pm->passengerPickUpCutscene = pickUp;
  r.pm->passengerDroppingCutscene = dropOff;
  r.pm->sittingPassengers = seated;

  r.pm->OpenCloseDoor(true);
  EXPECT_FALSE(pickUp->ActiveSelf()) << "the door plays no scene while driving";

  other->hasEnter = other->hasStay = true;
  r.Touch(spotA);
  EXPECT_TRUE(r.pm->is_inParkingSlot);
  EXPECT_TRUE(r.body->kinematic);
  EXPECT_EQ(r.truck->transform.Position(), (Vec3{10, 2, 5})) << "the spot's x and z at the truck's own height";
  EXPECT_TRUE(Same(r.truck->transform.Rotation(), spotA->transform.LocalRotation()));
  SceneObject* copy = r.pm->tempBusStop.Get();
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, spotA);
  EXPECT_EQ(copy->transform.Position(), spotA->transform.Position());
  EXPECT_FALSE(copy->GetComponent<TriggerManager>()->Enabled());
  EXPECT_TRUE(spotA->GetComponent<TriggerManager>()->Enabled());
  EXPECT_FALSE(other->hasEnter || other->hasStay) << "every zone's latches are reset";

  // The truck is still parked, so this entry must neither move it nor replace the copy made for
  // the first spot.
  r.Touch(spotB);
  EXPECT_EQ(r.truck->transform.Position(), (Vec3{10, 2, 5}));
  EXPECT_EQ(r.pm->tempBusStop.Get(), copy);

  r.pm->OpenCloseDoor(true);
  EXPECT_TRUE(pickUp->ActiveSelf());
  EXPECT_EQ(r.pm->rideStatus, RideStatus::booked);
  // Ending the scene releases both the parking latch and the frozen body; without that the next
  // touch of the second spot would be ignored like the one above.
  r.pm->StopCutscene();
  EXPECT_FALSE(r.pm->is_inParkingSlot);
  EXPECT_FALSE(r.body->kinematic);
  EXPECT_FALSE(pickUp->ActiveSelf());
  EXPECT_TRUE(seated->ActiveSelf()) << "the passenger rides along";

  // This spot has no TriggerManager, so parking has to work on a spot without one.
  r.Touch(spotB);
  EXPECT_EQ(r.truck->transform.Position(), (Vec3{-10, 2, -5}));
  r.pm->OpenCloseDoor(false);
  EXPECT_TRUE(dropOff->ActiveSelf()) << "pick-up and drop-off take turns";
  EXPECT_EQ(r.pm->rideStatus, RideStatus::pending);
  EXPECT_FALSE(seated->ActiveSelf());
}

TEST(PlayerManagerTest, HurdleHitsStopAtTheCapAndOnlyTheHurdleHitTurnsRed) {
  TruckRig r;
  // Both hurdles share this one material, so a hit that coloured the shared asset would turn the
  // sibling red as well.
  auto paint = std::make_shared<Material>();
  paint->SetColor("_Color", Color{0.2f, 0.5f, 0.2f, 1});
  auto hurdle = [&](const char* name) {
    SceneObject* o = r.Tagged(name, "Hurdle");
    auto* mesh = o->AddComponent<MeshRenderer>();
    mesh->material = AssetRef<Material>(paint);
    return o;
  };
  SceneObject* a = hurdle("HurdleA");
  auto* meshA = a->GetComponent<MeshRenderer>();
  auto* meshB = hurdle("HurdleB")->GetComponent<MeshRenderer>();
  const Color green = meshB->SharedMaterial()->GetColor("_Color");
  r.Touch(a);
  EXPECT_EQ(r.pm->hitCount, 1);
  // Zone entries and collisions feed the same counter: the first touch gives 1, two bumps bring it
  // to 3, and the remaining two bumps and the last touch leave it there.
  for (int i = 0; i < 4; ++i) r.Bump(a);
  r.Touch(a);
  EXPECT_EQ(r.pm->hitCount, 3) << "the cap";
  EXPECT_EQ(meshA->ShownMaterial()->GetColor("_Color"), (Color{1, 0, 0, 1}));
  EXPECT_EQ(meshB->ShownMaterial()->GetColor("_Color"), green) << "its sibling keeps its colour";
  EXPECT_EQ(meshA->SharedMaterial()->GetColor("_Color"), green) << "the shared asset is untouched";
}

TEST(PlayerManagerTest, CheckpointsAreRememberedAndCoinsEatenOnEntryOnly) {
  TruckRig r(true);
  // The checkpoint is not rotated, so the 45 degrees tell the truck's rotation apart from the
  // checkpoint's in the saved value.
  r.truck->transform.SetEuler({0, 45, 0});
  SceneObject* checkpoint = r.Tagged("Checkpoint", "Checkpoint");
  SceneObject* mark = r.t.Create("Mark", checkpoint);
  // The mark sits far from its parent at (50, 0, 50), so the check shows that the saved position
  // comes from the checkpoint's child.
  mark->transform.SetPosition({3, 1, 7});
  SceneObject* coin1 = r.Tagged("Coin1", "Coin");
  SceneObject* coin2 = r.Tagged("Coin2", "Coin");
  SceneObject* finish = r.Tagged("Finish", "Finish");
  // These handles turn false once their object is destroyed, whereas the raw pointers would dangle
  // after the step at the end.
  Ref<SceneObject> cp = checkpoint, c1 = coin1, c2 = coin2;

  // The collisions come before any zone entry, while the coin count is still 0 and the finish is
  // not latched, so any effect they had would show.
  r.Bump(coin2);
  r.Bump(finish);
  EXPECT_EQ(PlayerManager::CoinEarned, 0) << "a collision counts only hurdles";
  EXPECT_FALSE(r.pm->is_finish);

  r.Touch(checkpoint);
  r.Touch(coin1);
  r.Touch(coin2);
  EXPECT_EQ(r.pm->NewPositionSavingPoint_Pos, (Vec3{3, 1, 7}));
  EXPECT_TRUE(Same(r.pm->NewPositionSavingPoint_Rot, r.truck->transform.Rotation()));
  // Two coins at 5 each.
  EXPECT_EQ(PlayerManager::CoinEarned, 10);
  EXPECT_EQ(r.Plays("checkpoint"), 1);
  EXPECT_EQ(r.Plays("coin"), 2);
  r.t.Step(1);
  EXPECT_FALSE(cp || c1 || c2);
}

TEST(PlayerManagerTest, StopVehicleDragsForTwoSecondsAndIgnoresCallsMeanwhile) {
  TruckRig r;
  r.pm->StopVehicle();
  EXPECT_FLOAT_EQ(r.body->angularDamping, 5);
  r.t.Advance(1);
  r.pm->StopVehicle();
  // This is 2.05 s after the first call. Had the second call restarted the two seconds, the drag
  // would stay at 5 until 3 s.
  r.t.Advance(1.05);
  EXPECT_FLOAT_EQ(r.body->angularDamping, 0.01f);
  EXPECT_FALSE(r.pm->is_vehicleStopped);
}

TEST(PlayerManagerTest, FindsTheHudControllerOnlyWhenTheSceneHasOne) {
  {
    TruckRig r;
    EXPECT_FALSE(GameManager::instance);
    EXPECT_FALSE(r.pm->gameManager);
  }
  TestWorld t;
  // The HUD has to exist before the truck: the reference is checked right after the component is
  // added, with no step in between.
  auto* gm = t.Create("HUD")->AddComponent<GameManager>();
  EXPECT_EQ(GameManager::instance.Get(), gm);
  auto* pm = t.Create("Truck")->AddComponent<PlayerManager>();
  EXPECT_EQ(pm->gameManager.Get(), gm);
  EXPECT_EQ(PlayerManager::instance.Get(), pm);
}

TEST(PlayerManagerTest, EveryTruckCarriesItsRunHooksAndAZoneThatMeetsEachObjectOnce) {
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    TestWorld t;
    PhysicsWorld::Of(t.world()).SetGravity({0, 0, 0});
    // The coin lies at the truck's own position, with the finish one unit ahead and the parking
    // spot one unit behind, so all three are met within the few steps run below.
    const std::string scene = R"({ "objects": [
        { "prefab": "prefabs/trucks/truck_)" +
                              std::to_string(i) + R"(.json", "active": true,
          "transform": { "position": [0, 2, 0] } },
        { "name": "Coin", "tag": "Coin", "transform": { "position": [0, 2, 0] }, "collider": {} },
        { "name": "Finish", "tag": "Finish", "transform": { "position": [0, 2, 1] },
          "collider": { "isZone": true, "size": [8, 4, 1] } },
        { "name": "Spot", "tag": "ParkingSpot", "transform": { "position": [0, 2, -1] },
          "collider": { "isZone": true, "size": [4, 4, 4] }, "components": [ { "type": "TriggerManager" } ] } ] })";
    std::vector<std::string> errors;
    // Stops the test if loading fails, because the next line dereferences the search result
    // without checking it.
    ASSERT_TRUE(t.LoadScene(scene, &errors)) << (errors.empty() ? "" : errors[0]);
    SceneObject* truck = &t.world().FindObjectOfType<PlayerManager>()->Owner();
    auto* pm = truck->GetComponent<PlayerManager>();
    EXPECT_EQ(pm->rigidbody.Get(), truck->GetComponent<RigidBody>());
    EXPECT_GT(pm->maxHit, 0);
    auto* player = truck->GetComponent<Player>();
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->coinEmitterAnchor);
    Collider* zone = truck->GetComponent<Collider>();
    ASSERT_NE(zone, nullptr);
    EXPECT_TRUE(zone->isZone);
    // Here the contacts come from the physics step itself, unlike the other tests, which call the
    // handlers by hand.
    t.Step(3);
    // One coin is worth 5, so a coin counted by two of the truck's colliders would give 10.
    EXPECT_EQ(PlayerManager::CoinEarned, 5) << "eaten once, whatever number of the truck's colliders touch it";
    EXPECT_TRUE(pm->is_finish);
    EXPECT_FALSE(t.Find("Coin"));
    EXPECT_TRUE(pm->is_inParkingSlot) << "parked from within the physics step";
    ASSERT_TRUE(pm->tempBusStop);
    EXPECT_FALSE(pm->tempBusStop->GetComponent<TriggerManager>()->Enabled());
    // The truck started at z = 0, so -1 shows that it was moved onto the spot.
    EXPECT_EQ(truck->transform.Position().z, -1);
  }
}

}  // namespace
}  // namespace rr::test
