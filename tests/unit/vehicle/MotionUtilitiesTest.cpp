// The small motion utilities: the body-on-wheels pull, the map arrow, facing a target, the
// constant mover, and vibrations by the vibration setting.
#include "core/SavedProgress.hpp"
#include "platform/engine/presentation/Camera.hpp"
#include "platform/engine/ui/Canvas.hpp"
#include "platform/engine/ui/UiRect.hpp"
#include "platform/physics/RigidBody.hpp"
#include "platform/services/Vibration.hpp"
#include "support/TestWorld.hpp"
#include "vehicle/ArrowController.hpp"
#include "vehicle/LookAt.hpp"
#include "vehicle/Movement.hpp"
#include "vehicle/TruckBodySuspension.hpp"
#include "vehicle/VibrateHandler.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace {

using rr::test::TestWorld;

// Checks all four components, since a NaN or infinity in just one spoils the whole rotation.
bool Finite(rr::Quat q) { return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w); }

class MotionUtilitiesTest : public ::testing::Test {
 protected:
  TestWorld t{rr::test::TestWorldOptions{.realAssets = false}};
};

// The four wheels average to (0, 0.9, 0), 0.1 below the body at y 1. Gravity is off so that this
// gap does not drift while the steps run.
TEST_F(MotionUtilitiesTest, SuspensionPullsTowardTheWheelsLessWheelZerosDamping) {
  rr::SceneObject* truck = t.Create("Truck");
  truck->transform.SetPosition({0, 1, 0});
  rr::RigidBody* body = truck->AddComponent<rr::RigidBody>();
  body->affectedByGravity = false;
  TruckBodySuspension* s = truck->AddComponent<TruckBodySuspension>();
  for (rr::Vec3 p : {rr::Vec3{1, 0.9f, 1}, rr::Vec3{-1, 0.9f, 1}, rr::Vec3{1, 0.9f, -1}, rr::Vec3{-1, 0.9f, -1}}) {
    rr::SceneObject* w = t.Create("Wheel");
    w->transform.SetPosition(p);
    s->wheelTransforms.push_back(w);
  }
  s->truckBody = body;
  t.Step(1);
  rr::Vec3 force;
  EXPECT_FALSE(s->StepForce(force));  // at rest: nothing, and the wheels' old places are kept
  // Moving a wheel while the body rests must not touch the stored positions: after two steps the
  // first entry is still (1, 0.9, 1).
  s->wheelTransforms[0]->transform.SetPosition({5, 0.9f, 5});
  t.Step(2);
  EXPECT_EQ(s->previousWheelPositions.front(), (rr::Vec3{1, 0.9f, 1}));
  // Put back so the mean is (0, 0.9, 0) again; left at (5, 0.9, 5) it would shift the mean to (1,
  // 0.9, 1) and change the expected force.
  s->wheelTransforms[0]->transform.SetPosition({1, 0.9f, 1});

  body->SetVelocity({0, 0, 1});
  // With the body moving, StepForce returns true and fills in spring minus damping: (0, -50, 0) -
  // (-50, 0, -50) = (50, -50, 50).
  ASSERT_TRUE(s->StepForce(force));
  // Spring: 0.1 m down x 500 = 50; damping: (mean - wheel 0's old place) = (-1, 0, -1), x 50.
  EXPECT_NEAR(force.x, 50, 1e-3f);
  // Only the spring acts on y, because wheel 0's old height equals the mean height of 0.9 and so
  // adds no damping there.
  EXPECT_NEAR(force.y, -50, 1e-3f);
  EXPECT_NEAR(force.z, 50, 1e-3f);
}

// An empty list and a list holding only a null and a destroyed object both leave no wheel to
// average. StepForce must then report no force, and the body's position must stay finite.
TEST_F(MotionUtilitiesTest, SuspensionWithoutWheelsDoesNothing) {
  rr::SceneObject* truck = t.Create("Truck");
  rr::RigidBody* body = truck->AddComponent<rr::RigidBody>();
  body->affectedByGravity = false;
  TruckBodySuspension* s = truck->AddComponent<TruckBodySuspension>();
  s->truckBody = body;
  const rr::Ref<rr::SceneObject> gone = t.Create("Gone");
  t.world().Destroy(gone.Get());
  t.Step(1);  // a wheel that was removed
  for (const auto& wheels : {std::vector<rr::Ref<rr::SceneObject>>{}, std::vector<rr::Ref<rr::SceneObject>>{nullptr, gone}}) {
    s->wheelTransforms = wheels;
    t.Step(1);
    // The body has to move here, or StepForce could return false merely because it is at rest.
    body->SetVelocity({0, 0, 3});
    rr::Vec3 force;
    EXPECT_FALSE(s->StepForce(force));
    t.Step(5);
    const rr::Vec3 p = truck->transform.Position();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
  }
}

// Heading is the angle on the ground plane, counted from +x towards +z: 10 along x gives 0, 10
// along z gives 90. Height is ignored, so (10, 5, 10) still gives 45.
TEST_F(MotionUtilitiesTest, ArrowPointsFromThePlayerMapStyle) {
  struct Case {
    rr::Vec3 to;
    float degrees;
  };
  for (const Case& c : {Case{{0, 0, 10}, 90}, Case{{10, 0, 0}, 0}, Case{{-10, 0, 0}, 180}, Case{{0, 0, -10}, -90},
                        Case{{10, 5, 10}, 45}})
    EXPECT_NEAR(ArrowController::Heading({0, 0, 0}, c.to), c.degrees, 1e-4f) << c.to.x << " " << c.to.z;

  rr::SceneObject* canvas = t.Create("ArrowCanvas");
  canvas->AddComponent<rr::Canvas>();
  rr::SceneObject* arrowObject = t.Create("Arrow", canvas);
  ArrowController* a = arrowObject->AddComponent<ArrowController>();
  a->arrow = arrowObject->AddComponent<rr::UiRect>();
  rr::SceneObject* finish = t.Create("Finish");
  finish->transform.SetPosition({10, 0, 20});
  a->target = finish;
  t.Step(1);  // no player yet: the arrow is left alone
  EXPECT_NEAR(arrowObject->transform.LocalEuler().z, 0, 1e-4f);
  rr::SceneObject* truck = t.Create("Truck");  // made later, found by its tag
  truck->SetTag("Player");
  // From here the finish at (10, 0, 20) lies (0, 0, 10) away, which is a heading of 90 and becomes
  // the arrow's local z angle.
  truck->transform.SetPosition({10, 0, 10});
  t.Step(1);
  EXPECT_NEAR(arrowObject->transform.LocalEuler().z, 90, 1e-3f);

  // The first controller keeps Instance; a second one is removed together with its object within a
  // step.
  rr::SceneObject* second = t.Create("SecondArrow", canvas);
  second->AddComponent<ArrowController>();
  t.Step(1);
  EXPECT_EQ(t.Find("ArrowCanvas/SecondArrow"), nullptr);
  EXPECT_EQ(ArrowController::Instance.Get(), a);
}

TEST_F(MotionUtilitiesTest, LookAtFacesEachKindOfTargetAndKeepsItsTurnWhenItCannotLook) {
  rr::SceneObject* camera = t.Create("Camera");
  camera->AddComponent<rr::Camera>();
  camera->transform.SetPosition({0, 0, 10});
  rr::SceneObject* truck = t.Create("Truck");
  truck->SetTag("Player");
  truck->transform.SetPosition({10, 0, 0});
  rr::SceneObject* flag = t.Create("Flag");
  flag->SetTag("Finish");
  flag->transform.SetPosition({-10, 0, 0});
  struct Case {
    Target_Type kind;
    TargetType who;
    rr::SceneObject* expected;
  };
  for (const Case& c : {Case{Target_Type::Camera, TargetType::Player, camera}, Case{Target_Type::Transform, TargetType::Player, truck},
                        Case{Target_Type::Transform, TargetType::Non_Player, flag}}) {
    rr::SceneObject* o = t.Create("Banner");
    // Kept inactive while the fields are filled in, so the component becomes active with its
    // choice of target already made.
    o->SetActive(false);
    LookAt* l = o->AddComponent<LookAt>();
    l->currentTarget_Type = c.kind;
    l->currentTargetType = c.who;
    l->targetTag = "Finish";
    o->SetActive(true);
    t.Step(2);
    ASSERT_EQ(l->target.Get(), c.expected);
    const rr::Vec3 forward = o->transform.Rotation() * rr::Vec3{0, 0, 1};
    const rr::Vec3 way = rr::Normalize(c.expected->transform.Position());
    // Both vectors have unit length, so a dot product of 1 means that the banner faces the target
    // exactly.
    EXPECT_NEAR(rr::Dot(forward, way), 1, 1e-4f);
    EXPECT_EQ(LookAt::instance.Get(), l);

    // On top of its target, or with it straight above: the last turn stays.
    const rr::Quat before = o->transform.Rotation();
    // The first place leaves a zero-length direction, the second a purely vertical one, (0, 7, 0),
    // which defines no turn about the up axis. Neither may alter the rotation.
    for (rr::Vec3 at : {c.expected->transform.Position(), c.expected->transform.Position() - rr::Vec3{0, 7, 0}}) {
      o->transform.SetPosition(at);
      t.Step(2);
      EXPECT_TRUE(Finite(o->transform.Rotation()));
      EXPECT_EQ(o->transform.Rotation(), before);
    }
    // Removed so that the next row's check of the instance concerns its own banner alone.
    t.world().Destroy(o);
  }
}

// One second of game time at (2, 0, -1) per second ends at x 2, z -1; the tolerance absorbs
// rounding summed over the frames.
TEST_F(MotionUtilitiesTest, MovementMovesAtItsVelocityOfGameTime) {
  rr::SceneObject* o = t.Create("Mover");
  o->AddComponent<Movement>()->movementVector = {2, 0, -1};
  t.Advance(1);
  EXPECT_NEAR(o->transform.Position().x, 2, 1e-3f);
  EXPECT_NEAR(o->transform.Position().z, -1, 1e-3f);
}

// Setting 1 passes the asked length on, capped at 10000, and a negative length gives nothing.
// Setting 2 is silent, while 0, 3 and an absent key give the standard pulse whatever was asked.
// With vibration switched off, nothing is felt under setting 0 or 1.
TEST_F(MotionUtilitiesTest, VibrationsFollowTheSetting) {
  struct Case {
    std::optional<int> setting;  // "Vibration", or absent
    bool switchedOn;
    // Wider than int on purpose: 1 << 40 has to be capped before it is narrowed, since its low 32
    // bits are all zero and would read as no length.
    int64_t asked;
    std::vector<int> felt;
  };
  const std::vector<int> standard{rr::Vibration::kStandardMs};
  for (const Case& c : {Case{1, true, 200, {200}}, Case{1, true, 20000, {10000}}, Case{1, true, -5, {}},
                        Case{1, true, int64_t(1) << 40, {10000}}, Case{0, true, 200, standard},
                        Case{std::nullopt, true, 200, standard}, Case{3, true, 200, standard}, Case{2, true, 200, {}},
                        Case{1, false, 200, {}}, Case{0, false, 200, {}}}) {
    SCOPED_TRACE(std::to_string(c.setting.value_or(-1)) + " " + std::to_string(c.asked) + (c.switchedOn ? "" : " off"));
    if (c.setting) SavedProgress::SetInt("Vibration", *c.setting);
    else SavedProgress::DeleteKey("Vibration");
    rr::Vibration::SetEnabled(c.switchedOn);
    // The record gathers pulses across calls, so it is emptied to compare this row's alone.
    rr::Vibration::ClearRecord();
    VibrateHandler::Vibrate(c.asked);
    EXPECT_EQ(rr::Vibration::Record(), c.felt);
  }
  // The switch is static and the last row leaves it off, which would otherwise carry over into
  // later tests in the same process.
  rr::Vibration::SetEnabled(true);
}

}  // namespace
