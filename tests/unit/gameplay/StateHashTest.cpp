// The final-state fingerprint: the same bodies and saved values give the same value; a change
// anywhere the hash looks (a body's place, turn, name or activity, a saved value) gives
// another; what it deliberately ignores (objects without a body, float noise below its steps,
// the sign of a quaternion, the order values were saved in) does not.
#include "gameplay/StateHash.hpp"
#include "platform/physics/RigidBody.hpp"
#include "support/TestWorld.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using rr::test::TestWorld;

// Two resting bodies, one plain object and two saved values; the bodies are kinematic so
// nothing moves them but the test.
struct Scene {
  TestWorld t;
  rr::SceneObject* truck;
  rr::SceneObject* crate;
  rr::SceneObject* marker;

  Scene() {
    truck = t.Create("Truck");
    truck->AddComponent<rr::RigidBody>()->kinematic = true;
    truck->transform.SetPosition({1, 0.5f, -20});
    truck->transform.SetEuler({0, 30, 0});
    crate = t.Create("Crate");
    crate->AddComponent<rr::RigidBody>()->kinematic = true;
    crate->transform.SetPosition({0, 0, -40});
    marker = t.Create("Marker");
    t.world().Store().SetInt("totalCash", 600);
    t.world().Store().SetString("modeSelected", "stunts");
  }
  uint64_t Hash() { return StateHash::Of(t.world()); }
};

struct ChangeCase {
  const char* what;
  bool changesHash;
  std::function<void(Scene&)> apply;
};

void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.what; }

class StateHashTest : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(StateHashTest, SeesWhatMattersAndOnlyThat) {
  const ChangeCase& c = GetParam();
  uint64_t before;
  {
    Scene base;
    before = base.Hash();
    EXPECT_EQ(base.Hash(), before);  // computing it changes nothing
  }
  Scene changed;  // the same state built again, in a new world
  EXPECT_EQ(changed.Hash(), before);
  c.apply(changed);
  if (c.changesHash) EXPECT_NE(changed.Hash(), before);
  else EXPECT_EQ(changed.Hash(), before);
}

const std::vector<ChangeCase> kChanges = {
    {"a body moved by 1 mm", true,
     [](Scene& s) {
       s.crate->transform.SetPosition({0.001f, 0, -40});
     }},
    {"a body turned by a tenth of a degree", true,
     [](Scene& s) {
       s.truck->transform.SetEuler({0, 30.1f, 0});
     }},
    {"a body switched off", true, [](Scene& s) { s.crate->SetActive(false); }},
    {"a body renamed", true, [](Scene& s) { s.crate->SetName("Barrel"); }},
    {"a saved value changed", true, [](Scene& s) { s.t.world().Store().SetInt("totalCash", 601); }},
    {"a saved value added", true, [](Scene& s) { s.t.world().Store().SetInt("stunts_LevelNo", 1); }},
    {"a saved value of another kind", true, [](Scene& s) { s.t.world().Store().SetString("totalCash", "600"); }},
    {"an object without a body moved", false,
     [](Scene& s) {
       s.marker->transform.SetPosition({5, 5, 5});
     }},
    {"a body moved far below the position step", false,
     [](Scene& s) {
       s.crate->transform.SetPosition({0.00001f, 0, -40});
     }},
    {"the same turn as the negated quaternion", false,
     [](Scene& s) {
       const rr::Quat q = s.truck->transform.Rotation();
       s.truck->transform.SetRotation({-q.x, -q.y, -q.z, -q.w});
     }},
    {"the same values saved in another order", false,
     [](Scene& s) {
       s.t.world().Store().DeleteKey("totalCash");
       s.t.world().Store().SetInt("totalCash", 600);
     }},
};

INSTANTIATE_TEST_SUITE_P(Changes, StateHashTest, ::testing::ValuesIn(kChanges), [](const auto& param_info) {
  std::string name;
  for (char ch : std::string(param_info.param.what)) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return name;
});

TEST(StateHashQuantizeTest, RoundsToStepsAndKeepsNonNumbersAndExtremesInRange) {
  EXPECT_EQ(StateHash::Quantize(0.00014, 1e-4), 1);
  EXPECT_EQ(StateHash::Quantize(-0.00016, 1e-4), -2);
  EXPECT_EQ(StateHash::Quantize(std::numeric_limits<double>::quiet_NaN(), 1e-4), 0);
  EXPECT_EQ(StateHash::Quantize(std::numeric_limits<double>::infinity(), 1e-4), 0);
  EXPECT_GT(StateHash::Quantize(1e300, 1e-4), int64_t{1} << 62);  // clamped, not overflowed
  EXPECT_LT(StateHash::Quantize(-1e300, 1e-4), -(int64_t{1} << 62));
  EXPECT_EQ(StateHash::Text(0xabcull), "0000000000000abc");
}

}  // namespace
