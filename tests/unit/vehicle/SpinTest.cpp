// The 360° spin: a full turn with the controller switched off, the yaw rounded to a whole degree
// with halves to the even one, a second spin cutting the first, and a spin cut short by its
// truck being switched off.
#include "BareTruck.hpp"

#include <cmath>

namespace rr::test {
namespace {

// At 140°/s and 20 ms frames a spin is 129 steps of 2.8°: 361.2° in all.
constexpr float kOvershoot = 1.2f;

float Yaw(const BareTruck& truck) { return truck.root->transform.Euler().y; }

TEST(SpinTest, ASpinTurnsOnceAroundAndRoundsTheYawHalvesToEven) {
  struct Case {
    Vec3 euler;    // before the spin
    float endsAt;  // the yaw its last step leaves
    float rounded;
  };
  const Case cases[] = {
      {{0, 90.5f - kOvershoot, 0}, 90.5f, 90},
      {{0, 91.5f - kOvershoot, 0}, 91.5f, 92},
      {{0, 10.3f - kOvershoot, 0}, 10.3f, 10},
      {{0, 359.7f - kOvershoot, 0}, 359.7f, 0},
      // Tilted, it turns about its own vertical axis; the rounding keeps the other two angles.
      {{3, 40, -2}, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.endsAt);
    TestWorld t;
    BareTruck truck(t);
    truck.root->transform.SetEuler(c.euler);
    t.Step(1);
    truck.player->Rotate360();
    int frames = 0;
    Vec3 last;
    while (truck.player->IsRoutineRunning(truck.player->rotationRoutine) && frames < 400) {
      EXPECT_FALSE(truck.controller->Enabled());
      last = truck.root->transform.Euler();
      t.Step(1);
      ++frames;
    }
    EXPECT_EQ(frames, 129);
    EXPECT_TRUE(truck.controller->Enabled());
    EXPECT_FALSE(truck.player->rotationRoutine);
    const Vec3 e = truck.root->transform.Euler();
    if (c.endsAt >= 0) {
      EXPECT_NEAR(last.y, c.endsAt, 1e-3f);
      EXPECT_NEAR(std::fmod(e.y, 360.0f), c.rounded, 1e-3f);
    } else {
      EXPECT_NEAR(DeltaAngle(c.euler.y + kOvershoot, last.y), 0, 0.2f);
      EXPECT_NEAR(e.y, std::round(last.y), 1e-3f);
    }
    EXPECT_NEAR(DeltaAngle(e.x, last.x), 0, 1e-3f) << "the other angles stay";
    EXPECT_NEAR(DeltaAngle(e.z, last.z), 0, 1e-3f);
  }
}

TEST(SpinTest, ASecondSpinCutsTheFirstAndTurnsAFullTurnFromThere) {
  TestWorld t;
  BareTruck truck(t);
  t.Step(1);
  truck.player->Rotate360();
  t.Step(50);
  const float cutAt = Yaw(truck);
  EXPECT_NEAR(cutAt, 51 * 2.8f, 0.01f) << "the first spin's 51 steps";
  truck.player->Rotate360();
  EXPECT_FALSE(truck.controller->Enabled()) << "the cut does not let the truck drive";
  int frames = 0;
  while (truck.player->IsRoutineRunning(truck.player->rotationRoutine) && frames < 400) {
    EXPECT_FALSE(truck.controller->Enabled()) << "frame " << frames;
    t.Step(1);
    ++frames;
  }
  EXPECT_EQ(frames, 129);
  EXPECT_TRUE(truck.controller->Enabled());
  EXPECT_NEAR(Yaw(truck), 144, 1e-3f) << "142.8 + 361.2, rounded";
}

TEST(SpinTest, ASpinCutShortWithItsTruckSwitchedOffGivesTheControllerBack) {
  TestWorld t;
  BareTruck truck(t);
  t.Step(1);
  truck.player->Rotate360();
  t.Step(10);
  truck.root->SetActive(false);
  truck.root->SetActive(true);
  EXPECT_TRUE(truck.controller->IsActiveAndEnabled());
  const float yaw = Yaw(truck);
  t.Step(10);
  EXPECT_EQ(Yaw(truck), yaw) << "the spin is over";
}

}  // namespace
}  // namespace rr::test
