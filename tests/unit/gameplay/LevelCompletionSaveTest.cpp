// What a level's completion leaves in the saved store: the payout and the unlock reach the file
// together or not at all, and the coin balance stops at the int32 limit instead of wrapping.
#include "LevelRig.hpp"

#include "core/SavedProgress.hpp"
#include "gameplay/Level.hpp"
#include "platform/engine/core/World.hpp"
#include "platform/engine/scene/KeyValueStore.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <limits>
#include <string>

namespace {

using rr::test::LevelRig;
using rr::test::TestWorld;

void ExecSql(const std::string& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

// A plain level script on its own object, paying `reward` + `bonus`.
Level* AddScript(TestWorld& t, int32_t reward, int32_t bonus) {
  Level* script = t.Create("Level")->AddComponent<Level>();
  script->reward = reward;
  script->bonus = bonus;
  return script;
}

TEST(LevelCompletionSaveTest, PayoutAndUnlockReachTheFileTogether) {
  TestWorld t;
  LevelRig rig{t};
  rig.lm->currentLevelIndex = 3;
  SavedProgress::SetInt("totalCash", 1000);
  SavedProgress::SetInt("stunts_LevelNo", 2);
  Level* script = AddScript(t, 100, 50);
  rig.Start();
  rr::KeyValueStore& store = rr::World::Current().Store();
  const std::string file = store.Path();
  store.WaitForSave();  // the starting values are in the file

  // The disk fills between the two writes: the unlock's row cannot be written.
  ExecSql(file,
          "CREATE TRIGGER full BEFORE UPDATE ON prefs WHEN NEW.key = 'stunts_LevelNo' "
          "BEGIN SELECT RAISE(FAIL, 'database or disk is full'); END");
  script->SetLevelCompleted();
  store.WaitForSave();
  EXPECT_EQ(SavedProgress::GetInt("totalCash"), 1150);  // this run goes on with both
  EXPECT_EQ(SavedProgress::GetInt("stunts_LevelNo"), 3);
  auto fileValue = [&](const char* key) {
    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;
    int64_t value = -1;
    if (sqlite3_open(file.c_str(), &db) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &st, nullptr) == SQLITE_OK) {
      sqlite3_bind_text(st, 1, key, -1, SQLITE_STATIC);
      if (sqlite3_step(st) == SQLITE_ROW) value = sqlite3_column_int64(st, 0);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return value;
  };
  // Neither part of the completion is in the file: a later run sees the level as not yet done
  // and without its coins, never paid and still locked.
  EXPECT_EQ(fileValue("totalCash"), 1000);
  EXPECT_EQ(fileValue("stunts_LevelNo"), 2);

  // Room again: the next write takes the completion along.
  ExecSql(file, "DROP TRIGGER full");
  SavedProgress::SetInt("selectedItemIndex", 1);
  store.WaitForSave();
  EXPECT_EQ(fileValue("totalCash"), 1150);
  EXPECT_EQ(fileValue("stunts_LevelNo"), 3);
}

TEST(LevelCompletionSaveTest, TheBalanceStopsAtTheInt32Limits) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  struct Case {
    int32_t balance, reward, bonus, after;
  };
  for (Case c : {Case{kMax, 100, 50, kMax}, Case{kMax - 100, 100, 50, kMax}, Case{kMax - 150, 100, 50, kMax},
                 Case{0, kMax, kMax, kMax}, Case{kMin + 10, -100, 0, kMin}, Case{10, kMin, kMin, kMin}}) {
    SCOPED_TRACE(testing::Message() << c.balance << " + " << c.reward << " + " << c.bonus);
    TestWorld t;
    SavedProgress::SetInt("totalCash", c.balance);
    Level* script = AddScript(t, c.reward, c.bonus);
    t.Step(1);
    script->SetLevelCompleted();
    EXPECT_EQ(SavedProgress::GetInt("totalCash"), c.after);
  }
}

}  // namespace
