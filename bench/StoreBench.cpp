// The frame thread's cost of one saved-progress write: KeyValueStore::SetInt (the value handed to
// the store's writer thread) against the same upsert on a bare
// SQLite connection with the same settings (WAL, synchronous=NORMAL, no automatic checkpoints,
// one prepared statement, one autocommit transaction per write). The difference is the store's
// own overhead: the in-memory map and the bookkeeping around the statement.
//
// Both runs checkpoint every kCheckpointEvery writes with the clock paused, as the game does at
// scene changes, so the WAL does not grow without bound over a long run.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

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

// A game-like pattern with the checkpoints running: each frame writes three values and every
// 50th frame saves (checkpoints); the frame thread's cost of each frame's writes and save,
// reported as its worst, its 99th percentile and its median over the run. Frames are 0.5 ms
// apart (busy work standing in for the rest of a frame), so the writer has time to commit.
// Arg 0 makes the same writes into a plain map instead: the machine's own floor (a busy machine
// takes the thread off its core now and then, which shows in the worst frame of both).
void BM_StoreGameFrames(benchmark::State& state) {
  const bool store = state.range(0) != 0;
  using Clock = std::chrono::steady_clock;
  constexpr int kFrames = 4000;
  std::vector<double> costs;  // every frame of every run
  for (auto _ : state) {
    ScratchDir dir;
    rr::KeyValueStore kv(dir.File("prefs.db"));
    std::map<std::string, std::string> plain;
    double total = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
      auto t0 = Clock::now();
      if (store) {
        kv.SetInt("totalCash", frame);
        kv.SetFloat("musicVolume", static_cast<float>(frame % 10) / 10.0f);
        kv.SetString("lastLevel", frame % 2 ? "stunts" : "open world");
        if (frame % 50 == 49) kv.Save();
      } else {
        plain["totalCash"] = std::to_string(frame);
        plain["musicVolume"] = std::to_string(frame % 10);
        plain["lastLevel"] = frame % 2 ? "stunts" : "open world";
        benchmark::DoNotOptimize(plain);
      }
      const double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
      costs.push_back(us);
      total += us;
      for (auto until = Clock::now() + std::chrono::microseconds(500); Clock::now() < until;) {}
    }
    state.SetIterationTime(total * 1e-6);
    kv.WaitForSave();
    if (kv.FailedWrites() > 0) state.SkipWithError("a write failed");
  }
  std::sort(costs.begin(), costs.end());
  state.counters["worst_us"] = costs.back();
  state.counters["p99_us"] = costs[costs.size() * 99 / 100];
  state.counters["median_us"] = costs[costs.size() / 2];
}
BENCHMARK(BM_StoreGameFrames)
    ->ArgName("store")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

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
