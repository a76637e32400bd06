// The cost of one saved-progress write: KeyValueStore::SetInt against the same upsert on a bare
// SQLite connection with the same settings (WAL, synchronous=NORMAL, no automatic checkpoints,
// one prepared statement, one autocommit transaction per write). The difference is the store's
// own overhead: the in-memory map and the bookkeeping around the statement.
//
// Both runs checkpoint every kCheckpointEvery writes with the clock paused, as the game does at
// scene changes, so the WAL does not grow without bound over a long run.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/engine/scene/KeyValueStore.hpp"

namespace {

constexpr int64_t kCheckpointEvery = 4096;

// A fresh folder under the temporary directory, removed afterwards.
class ScratchDir {
 public:
  ScratchDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "rigrun-bench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string File(const char* name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

void BM_StoreWrite(benchmark::State& state) {
  ScratchDir dir;
  rr::KeyValueStore store(dir.File("prefs.db"));
  int32_t value = 0;
  for (auto _ : state) {
    store.SetInt("totalCash", ++value);
    if (value % kCheckpointEvery == 0) {
      state.PauseTiming();
      store.Save();
      store.WaitForSave();
      state.ResumeTiming();
    }
  }
  if (store.FailedWrites() > 0) state.SkipWithError("a write failed");
}
BENCHMARK(BM_StoreWrite);

// A level's completion: the payout and the unlock as two writes, one after the other (arg 0) or
// in one batch, one transaction (arg 1).
void BM_StoreCompletionWrites(benchmark::State& state) {
  ScratchDir dir;
  rr::KeyValueStore store(dir.File("prefs.db"));
  const bool batched = state.range(0) != 0;
  int32_t value = 0;
  for (auto _ : state) {
    ++value;
    if (batched) {
      rr::KeyValueStore::Batch batch(store);
      store.SetInt("totalCash", value);
      store.SetInt("stunts_LevelNo", value);
    } else {
      store.SetInt("totalCash", value);
      store.SetInt("stunts_LevelNo", value);
    }
    if (value % kCheckpointEvery == 0) {
      state.PauseTiming();
      store.Save();
      store.WaitForSave();
      state.ResumeTiming();
    }
  }
  if (store.FailedWrites() > 0) state.SkipWithError("a write failed");
}
BENCHMARK(BM_StoreCompletionWrites)->Arg(0)->Arg(1);

void BM_BareSqliteUpsert(benchmark::State& state) {
  ScratchDir dir;
  sqlite3* db = nullptr;
  if (sqlite3_open(dir.File("bare.db").c_str(), &db) != SQLITE_OK) {
    state.SkipWithError("open failed");
    sqlite3_close(db);
    return;
  }
  sqlite3_exec(db,
               "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA wal_autocheckpoint=0;"
               "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, kind INTEGER NOT NULL, value)",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* upsert = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
                     "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                     -1, &upsert, nullptr);
  int32_t value = 0;
  bool failed = upsert == nullptr;
  for (auto _ : state) {
    if (failed) break;
    sqlite3_bind_text(upsert, 1, "totalCash", -1, SQLITE_STATIC);
    sqlite3_bind_int(upsert, 2, 0);
    sqlite3_bind_int(upsert, 3, ++value);
    failed = sqlite3_step(upsert) != SQLITE_DONE;
    sqlite3_reset(upsert);
    if (value % kCheckpointEvery == 0) {
      state.PauseTiming();
      sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
      state.ResumeTiming();
    }
  }
  if (failed) state.SkipWithError("a write failed");
  sqlite3_finalize(upsert);
  sqlite3_close(db);
}
BENCHMARK(BM_BareSqliteUpsert);

}  // namespace
