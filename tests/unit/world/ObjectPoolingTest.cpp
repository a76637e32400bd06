// The opponent slots: filled at once, refilled on the next pass after a truck is removed, side
// by side when two are refilled together, the slot log, the heart pickups switched on again,
// and the data errors.
#include "platform/engine/core/World.hpp"
#include "support/TestWorld.hpp"
#include "world/ObjectPooling.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rr::test {
namespace {

// Drives an ObjectPooling component through its timed passes in a small test world and checks the
// slots, the log and the scene afterwards. Pool() builds the component with its templates and
// spawn point but runs nothing; the first pass comes with the first step, so a test changes slots
// or hearts between the two. Later passes follow about ten seconds apart, which is why tests
// advance time to just before and just after that mark. The last test makes no pool and loads
// scene text instead.
class ObjectPoolingTest : public ::testing::Test {
 protected:
  // A pool of `slots` empty slots and two templates (inactive-in-hierarchy objects under a
  // switched-off holder), spawning at (10, 0, 20) facing +x.
  ObjectPooling* Pool(size_t slots) {
    SceneObject* holder = t.Create("Templates");
    holder->SetActive(false);
    SceneObject* a = t.Create("OpponentA", holder);
    SceneObject* b = t.Create("OpponentB", holder);
    spawn = t.Create("Spawn");
    spawn->transform.SetPositionAndRotation({10, 0, 20}, Quat::Euler({0, 90, 0}));
    pool = t.Create("Pool")->AddComponent<ObjectPooling>();
    pool->allVehicle = {Template::FromObject(a), Template::FromObject(b)};
    pool->spawnTransform = spawn;
    pool->objectsToCheck.resize(slots);
    return pool;
  }
  int SlotLogs(const std::string& text) { return t.log().Count(text); }

  TestWorld t;
  SceneObject* spawn = nullptr;
  ObjectPooling* pool = nullptr;
};

TEST_F(ObjectPoolingTest, EmptySlotsAreFilledAtOnceSideBySideAtTheSpawnPoint) {
  Pool(2);
  t.Step(1);
  SceneObject* first = pool->objectsToCheck[0].Get();
  SceneObject* second = pool->objectsToCheck[1].Get();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(first->ActiveInHierarchy());
  // The templates hang under a switched-off holder, so a copy left under that parent would stay
  // inactive. It has to stand at the scene root.
  EXPECT_EQ(first->transform.Parent(), nullptr);
  EXPECT_NEAR(Length(first->transform.Position() - Vec3{10, 0, 20}), 0, 1e-4f);
  EXPECT_NEAR(first->transform.Forward().x, 1, 1e-4f) << "turned as the spawn point";
  const float apart = Length(second->transform.Position() - first->transform.Position());
  EXPECT_GE(apart, ObjectPooling::kSideBySide - 1e-3f) << "two trucks of one pass do not overlap";
  // The spawn point faces +x, so its right axis runs along z: the second truck keeps x = 10 and
  // moves off in z.
  EXPECT_NEAR(second->transform.Position().x, 10, 1e-3f) << "beside it, along the spawn point's right axis";
  EXPECT_EQ(SlotLogs("Object 0 is NULL"), 1);
  EXPECT_EQ(SlotLogs("Object 1 is NULL"), 1);
}

TEST_F(ObjectPoolingTest, ATruckRemovedOneSecondAfterAPassIsReplacedAboutNineSecondsLater) {
  Pool(1);
  t.Step(1);  // the first pass
  SceneObject* first = pool->objectsToCheck[0].Get();
  ASSERT_NE(first, nullptr);
  t.Advance(1);
  t.world().Destroy(first);
  t.Step(1);
  EXPECT_FALSE(pool->objectsToCheck[0]);
  // One step, 1 s, another step and 8.9 s put the clock about 9.9 s after the first pass, just
  // short of the next. The 0.2 s below carries it over the ten-second mark.
  t.Advance(8.9);
  EXPECT_FALSE(pool->objectsToCheck[0]) << "not before the next pass";
  t.Advance(0.2);
  EXPECT_TRUE(pool->objectsToCheck[0]);
  EXPECT_EQ(SlotLogs("Object 0 is NULL"), 2);
}

TEST_F(ObjectPoolingTest, EachPassLogsTheSlotsAsActiveInactiveOrNull) {
  Pool(3);
  SceneObject* live = t.Create("Live");
  SceneObject* off = t.Create("Off");
  off->SetActive(false);
  pool->objectsToCheck = {live, off, nullptr};
  t.Step(1);
  t.Advance(10);
  // A slot is logged before it is refilled. Slot 2 is NULL in the first pass although that pass
  // fills it, and shows as Active only in the second.
  const std::vector<std::string> expected = {"Object 0 is Active", "Object 1 is Inactive", "Object 2 is NULL",
                                             "Object 0 is Active", "Object 1 is Inactive", "Object 2 is Active"};
  std::vector<std::string> slots;
  // The trailing space matters: it keeps out lines that begin with "ObjectPooling:".
  for (const std::string& line : t.log().Texts())
    if (line.rfind("Object ", 0) == 0) slots.push_back(line);
  EXPECT_EQ(slots, expected);
  EXPECT_EQ(pool->objectsToCheck[1].Get(), off) << "an inactive truck keeps its slot";
}

TEST_F(ObjectPoolingTest, HeartsAreSwitchedOnAgainAfterEachWait) {
  Pool(0);
  SceneObject* heart = t.Create("Heart");
  heart->SetActive(false);
  pool->allHealthOn = {heart, nullptr};
  t.Step(1);
  t.Advance(9.9);
  EXPECT_FALSE(heart->ActiveSelf()) << "not at the first pass";
  t.Advance(0.2);
  EXPECT_TRUE(heart->ActiveSelf());
}

TEST_F(ObjectPoolingTest, SpawnVehicleOutsideTheListLogsAndMakesNothing) {
  Pool(0);
  t.Step(1);
  const size_t before = t.world().FindAllWithTag("Untagged").size();
  // With two templates the valid numbers are 0 and 1, so these are the nearest ones outside at
  // either end.
  for (int no : {-1, 2}) {
    SCOPED_TRACE(no);
    pool->SpawnVehicle(no);
    EXPECT_EQ(t.log().Count("ObjectPooling: " + pool->Owner().Path() + " has no vehicle " + std::to_string(no) +
                            " (allVehicle holds 2)"),
              1);
  }
  EXPECT_EQ(t.world().FindAllWithTag("Untagged").size(), before);
  pool->SpawnVehicle(1);
  EXPECT_NE(t.world().Find("OpponentB(copy)"), nullptr);
}

TEST_F(ObjectPoolingTest, AnEmptyVehicleListIsADataErrorThatLoadsNothing) {
  // An empty list and a field left out must end in the same error, at the same pointer.
  const char* files[] = {
      R"({"objects": [{"name": "Pool", "components": [{"type": "ObjectPooling", "fields": {"allVehicle": []}}]}]})",
      R"({"objects": [{"name": "Pool", "components": [{"type": "ObjectPooling"}]}]})"};
  for (const char* file : files) {
    SCOPED_TRACE(file);
    std::vector<std::string> errors;
    EXPECT_FALSE(t.LoadScene(file, &errors, "pool.json"));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0],
              "pool.json: /objects/0/components/0/fields/allVehicle: ObjectPooling needs at least one entry in "
              "\"allVehicle\"");
    EXPECT_EQ(t.Find("Pool"), nullptr);
  }
}

}  // namespace
}  // namespace rr::test
