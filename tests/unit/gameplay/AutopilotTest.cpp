// The autopilot's speed plan: the cruise speed far from anything, and the speed from which the
// truck still brakes at the planned rate to the corner speed at a sharp turn ahead, to a stand
// at the route's end, and to a share of the way between for a moderate turn.
#include "gameplay/Autopilot.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr float kCruise = 72, kCorner = 25, kBraking = 3;

// km/h reached by braking at kBraking from `limit` km/h over `metres`.
float Reach(float limit, float metres) {
  const float v = limit / 3.6f;
  return std::sqrt(v * v + 2 * kBraking * metres) * 3.6f;
}

struct PlanCase {
  const char* what;
  std::vector<rr::Vec3> route;
  size_t next;
  rr::Vec3 here;
  float expected;
};

void PrintTo(const PlanCase& c, std::ostream* os) { *os << c.what; }

class AutopilotPlanTest : public ::testing::TestWithParam<PlanCase> {};

TEST_P(AutopilotPlanTest, BrakesInTimeForWhatLiesAhead) {
  const PlanCase& c = GetParam();
  EXPECT_NEAR(Autopilot::PlannedSpeed(c.route, c.next, c.here, kCruise, kCorner, kBraking), c.expected, 0.05f);
}

// Routes run down -z from the start, as the stunt courses do; heights do not count.
const std::vector<PlanCase> kPlans = {
    {"a long straight", {{0, 0, -50}, {0, 0, -300}, {0, 0, -600}}, 0, {0, 0, 0}, kCruise},
    {"the end 20 m ahead", {{0, 0, -50}, {0, 0, -100}}, 1, {0, 0, -80}, Reach(0, 20)},
    {"the end 20 m ahead, uphill", {{0, 0, -50}, {0, 8, -100}}, 1, {0, 0, -80}, Reach(0, 20)},
    {"a right angle 30 m ahead", {{0, 0, -30}, {400, 0, -30}}, 0, {0, 0, 0}, Reach(kCorner, 30)},
    {"a right angle 30 m beyond the next point",
     {{0, 0, -10}, {0, 0, -40}, {400, 0, -40}},
     0,
     {0, 0, 0},
     Reach(kCorner, 40)},
    {"a 10 degree bend 10 m ahead", {{0, 0, -10}, {-87, 0, -502}}, 0, {0, 0, 0}, kCruise},
    {"a 30 degree bend here", {{0, 0, -0.001f}, {250, 0, -433}}, 0, {0, 0, 0}, (kCruise + kCorner) / 2},
    {"past the last point", {{0, 0, -50}}, 1, {0, 0, -60}, kCruise},
};

INSTANTIATE_TEST_SUITE_P(Plans, AutopilotPlanTest, ::testing::ValuesIn(kPlans), [](const auto& param_info) {
  std::string name;
  for (char ch : std::string(param_info.param.what)) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return name;
});

TEST(AutopilotPlanTest, ACornerSpeedAboveTheCruiseSpeedNeverRaisesIt) {
  const std::vector<rr::Vec3> route = {{0, 0, -5}, {400, 0, -5}};
  EXPECT_FLOAT_EQ(Autopilot::PlannedSpeed(route, 0, {0, 0, 0}, 30, 90, kBraking), 30.0f);
}

}  // namespace
