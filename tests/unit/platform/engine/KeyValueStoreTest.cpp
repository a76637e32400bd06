// The saved progress store: values of every kind across a reopen, values reported saved across
// SIGKILLs, damaged, full and read-only files, wrong-kind reads and the checkpoint on Save().
// Where a test needs a file the store would never write (bad rows, another table), it writes it
// with SQLite directly.
#include "platform/engine/scene/KeyValueStore.hpp"

#include <fcntl.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <random>
#include <thread>

#include "platform/engine/core/Log.hpp"
#include "support/TempDir.hpp"

namespace rr {
namespace {

namespace fs = std::filesystem;

// Gives each test its own folder, store path and log capture. The folder is declared before the
// path because members are initialised in that order and the path is built from it.
class KeyValueStoreTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  std::string path = dir.File("prefs.db");
  LogCapture log;

  // Lists warnings first and errors after them, whatever order they were logged in. Other levels
  // are left out, so a test that expects no problems still allows informational lines.
  std::vector<std::string> Problems() const {
    std::vector<std::string> out = log.Texts(LogLevel::Warn);
    for (auto& line : log.Texts(LogLevel::Error)) out.push_back(line);
    return out;
  }
};

// Runs one or more statements over a connection of its own, so it can also change a file that a
// store has open. It returns void because ASSERT_EQ needs that, and a failed assert leaves only
// this helper, not the test.
void ExecSql(const std::string& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

// Gives the first column of the first row, or -1 if the file cannot be opened, the statement is
// wrong or there is no row. A count of 0 therefore differs from a failed query.
int64_t QueryInt(const std::string& file, const std::string& sql) {
  sqlite3* db = nullptr;
  sqlite3_stmt* st = nullptr;
  int64_t result = -1;
  if (sqlite3_open(file.c_str(), &db) == SQLITE_OK &&
      sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
    result = sqlite3_column_int64(st, 0);
  sqlite3_finalize(st);
  sqlite3_close(db);
  return result;
}

std::string ReadBytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void WriteBytes(const std::string& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// The bytes follow from the index alone (7, 138, 18 and so on), so a test can call this again to
// get the same content for a comparison. The first byte already differs from the text that opens
// an SQLite file.
std::string Garbage(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + 7) % 251);
  return bytes;
}

// Floats are compared by their bits because -0.0f == 0.0f holds, so a lost sign would pass an
// ordinary comparison.
uint32_t Bits(float f) { return std::bit_cast<uint32_t>(f); }

TEST_F(KeyValueStoreTest, EveryKindSurvivesReopen) {
  // Both ends of the int32_t range are covered, as well as a key with a space and the empty key,
  // which is a key like the others.
  const std::vector<std::pair<std::string, int32_t>> ints = {{"zero", 0},
                                                             {"negative", -42},
                                                             {"min", std::numeric_limits<int32_t>::min()},
                                                             {"max", std::numeric_limits<int32_t>::max()},
                                                             {"open world_LevelNo", 3},
                                                             {"", 17}};
  const std::vector<std::pair<std::string, float>> floats = {{"musicVolume", 0.8f},
                                                             {"sfxVolume", 0.5f},
                                                             {"one", 1.0f},
                                                             {"negativeZero", -0.0f},
                                                             {"tiny", std::numeric_limits<float>::denorm_min()},
                                                             {"huge", std::numeric_limits<float>::max()},
                                                             {"third", 1.0f / 3.0f},
                                                             {"infinite", -std::numeric_limits<float>::infinity()}};
  // The last value gives its length of 7 because it holds a zero byte. Built from the literal
  // alone it would end after "a".
  const std::vector<std::pair<std::string, std::string>> strings = {
      {"modeSelected", "open world"},
      {"empty", ""},
      {"quotes", "it's \"quoted\"'); DROP TABLE prefs; --"},
      {"unicode", "Grüße, Zoë 🚚 ƒ"},
      {"raw bytes", std::string("a\0b\xff\xfe c", 7)}};
  {
    // The scope closes this store without a Save(), so whatever the second store reads must have
    // reached the file by the close.
    KeyValueStore store(path);
    for (const auto& [k, v] : ints) store.SetInt(k, v);
    for (const auto& [k, v] : floats) store.SetFloat(k, v);
    for (const auto& [k, v] : strings) store.SetString(k, v);
    // NaN is kept out of the table because only its being NaN is checked after the reopen, not its
    // exact bits.
    store.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    store.SetInt("changesKind", 5);
    store.SetString("changesKind", "now text");
  }
  KeyValueStore store(path);
  EXPECT_TRUE(store.OnDisk());
  // The default of 99 is none of the stored numbers, so a lost key cannot pass for a stored one.
  for (const auto& [k, v] : ints) EXPECT_EQ(store.GetInt(k, 99), v) << k;
  for (const auto& [k, v] : floats) EXPECT_EQ(Bits(store.GetFloat(k, 99)), Bits(v)) << k;
  for (const auto& [k, v] : strings) EXPECT_EQ(store.GetString(k, "absent"), v) << k;
  EXPECT_TRUE(std::isnan(store.GetFloat("nan", 0)));
  EXPECT_EQ(store.GetString("changesKind"), "now text");
  // The 2 are "nan" and "changesKind". The latter was written twice under different kinds and
  // still counts once, which gives 6 + 8 + 5 + 2 = 21.
  EXPECT_EQ(store.All().size(), ints.size() + floats.size() + strings.size() + 2);

  EXPECT_EQ(store.GetInt("never written", 7), 7);
  EXPECT_EQ(store.GetInt("never written"), 0);
  EXPECT_EQ(Bits(store.GetFloat("never written", 0.8f)), Bits(0.8f));
  EXPECT_EQ(store.GetString("never written", "New User"), "New User");
  EXPECT_EQ(store.GetString("never written"), "");
  EXPECT_EQ(store.FailedWrites(), 0);
  EXPECT_TRUE(Problems().empty());
}

TEST_F(KeyValueStoreTest, KeysAreExactTextAndDeletesPersist) {
  {
    KeyValueStore store(path);
    store.SetInt("Level", 4);
    store.SetInt("stunts_LevelNo", 2);
    // Differs from the key before it only by the space at the end, so trimming keys would merge
    // the two and lose the 2.
    store.SetInt("stunts_LevelNo ", 9);
    store.SetString("modeSelected", "stunts");
    EXPECT_FALSE(store.HasKey("level"));
    EXPECT_EQ(store.GetInt("level", -1), -1);
    EXPECT_TRUE(store.HasKey("modeSelected"));
    store.DeleteKey("modeSelected");
    // Deleting a key that does not exist is not a problem: the check at the end of the test
    // expects no warning for it.
    store.DeleteKey("no such key");
    EXPECT_FALSE(store.HasKey("modeSelected"));
    EXPECT_EQ(store.GetString("modeSelected", "none"), "none");
  }
  KeyValueStore store(path);
  EXPECT_FALSE(store.HasKey("modeSelected"));
  EXPECT_EQ(store.GetInt("Level"), 4);
  EXPECT_EQ(store.GetInt("stunts_LevelNo"), 2);
  EXPECT_EQ(store.GetInt("stunts_LevelNo "), 9);
  auto all = store.All();
  ASSERT_EQ(all.size(), 3u);
  // All() lists by key: the capital "L" sorts before "s", and the key without the trailing space
  // before the one with it.
  EXPECT_EQ(all[0].first, "Level");
  EXPECT_EQ(all[1].first, "stunts_LevelNo");
  EXPECT_TRUE(Problems().empty());
}

// A child process writes without end and acknowledges each write through a pipe; it is killed
// after 100 acknowledgements. Every acknowledged value must be there, and anything written after
// the last acknowledgement is either absent or whole.
// Kills a writing process at a random moment: every value its store had reported saved is in
// the file. The child writes keys of every kind and a counter, checkpoints now and then, and
// tells the parent through a pipe the last write that SavedThrough() covers. The rounds default
// to a short run; scripts/store-kill-soak runs hundreds (RR_STORE_KILL_ROUNDS).
TEST_F(KeyValueStoreTest, ValuesReportedSavedSurviveSigkill) {
  int rounds = 12;
  // Text that is not a number gives 0 from atoi, so it leaves the default in place just as zero
  // and negative counts do.
  if (const char* r = std::getenv("RR_STORE_KILL_ROUNDS"); r && std::atoi(r) > 0) rounds = std::atoi(r);
  auto keyOf = [](int32_t i) { return fmt::format("key {}", i); };
  // The fixed seed repeats the same delays on each run, although where the child is when the
  // signal arrives still varies.
  std::mt19937 random(20240601);
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE(round);
    test::TempDir roundDir;
    const std::string file = roundDir.File("prefs.db");
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {  // child: only the store, then killed
      close(fds[0]);
      KeyValueStore store(file);
      int32_t reported = -1;
      // Reports only when a further iteration is covered, so the pipe carries rising indices and
      // no repeats.
      auto report = [&] {
        // Writes 2i+1 and 2i+2 are iteration i's.
        const auto saved = static_cast<int64_t>(store.SavedThrough());
        // An iteration counts once both its writes are saved. With 2 saved, 2 / 2 - 1 = 0 covers
        // iteration 0, and 3 still gives 0 because only half of iteration 1 is in. With 0 or 1
        // saved the result is -1, so nothing is reported.
        const int32_t through = static_cast<int32_t>(saved / 2 - 1);
        if (through > reported) {
          reported = through;
          // _exit ends the child without running the test framework's code or the destructors it
          // copied from the parent.
          if (write(fds[1], &reported, sizeof reported) != sizeof reported) _exit(1);
        }
      };
      for (int32_t i = 0; i <= 200000; ++i) {
        if (i % 3 == 0) store.SetInt(keyOf(i), i * 7 - 1000);
        if (i % 3 == 1) store.SetFloat(keyOf(i), static_cast<float>(i) / 8.0f);
        if (i % 3 == 2) store.SetString(keyOf(i), fmt::format("value {}", i));
        // Written after the iteration's own key, so a stored "last" of i also means that key i was
        // stored before it.
        store.SetInt("last", i);
        if (i % 40 == 39) store.Save();
        report();
      }
      // Done writing: go on reporting what the writer commits until the kill comes (on a busy
      // machine the writer may not have committed anything yet, and the parent waits for that).
      for (;;) {
        report();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    // The parent must give up its copy of the write end. Otherwise the draining loop below would
    // never see the end of the pipe after the child has died.
    close(fds[1]);
    // Kill once something is reported, a random while later.
    int32_t acked = -1, index = 0;
    // Blocks until the first report arrives. If the child ends before reporting anything, the read
    // gives 0 bytes, acked stays -1 and the check below fails the round.
    if (read(fds[0], &index, sizeof index) == sizeof index) acked = index;
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 20000)(random)));
    kill(pid, SIGKILL);
    int status = 0;
    // Reports already in the pipe outlive the child, so the loop after this still finds the newest
    // one and then ends.
    waitpid(pid, &status, 0);
    while (read(fds[0], &index, sizeof index) == sizeof index) acked = std::max(acked, index);
    close(fds[0]);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    ASSERT_GE(acked, 0);

    KeyValueStore store(file);
    EXPECT_TRUE(Problems().empty());
    // May be greater than acked, since the child can commit more after its last report and before
    // the signal.
    EXPECT_GE(store.GetInt("last", -1), acked);
    // Counts the keys from 0 up to the first absent one and checks each value on the way,
    // including those beyond the last report, which must be whole if they are there.
    int32_t stored = 0;
    for (; store.HasKey(keyOf(stored)); ++stored) {
      int32_t i = stored;
      if (i % 3 == 0) {
        EXPECT_EQ(store.GetInt(keyOf(i)), i * 7 - 1000) << i;
      } else if (i % 3 == 1) {
        // Exact equality is right here: dividing by 8 loses nothing in a float for indices up to
        // 200000.
        EXPECT_EQ(store.GetFloat(keyOf(i)), static_cast<float>(i) / 8.0f) << i;
      } else {
        EXPECT_EQ(store.GetString(keyOf(i)), fmt::format("value {}", i)) << i;
      }
    }
    // acked is an index and stored is a count: a report of 5 promises keys 0 to 5, so at least 6
    // must be found.
    EXPECT_GT(stored, acked);
    // The extra one is "last". A key beyond a gap would not have been counted above, so it would
    // make the total larger than this.
    EXPECT_EQ(store.All().size(), static_cast<size_t>(stored) + 1);  // saved in order: no gaps
  }
}

TEST_F(KeyValueStoreTest, DamagedFileIsMovedAsideAndAFreshStoreStarts) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
  };
  const std::vector<Case> cases = {
      {"not a database", [](const std::string& file) { WriteBytes(file, Garbage(8192)); }},
      {"damaged pages",
       [](const std::string& file) {
         {
           // The inner scope closes the store before its bytes are read. 200 values of 100 bytes
           // are enough to fill the more than three 4096-byte blocks that the damage needs.
           KeyValueStore store(file);
           for (int i = 0; i < 200; ++i) store.SetString(fmt::format("key {}", i), std::string(100, 'v'));
         }
         std::string bytes = ReadBytes(file);
         ASSERT_GT(bytes.size(), 3 * 4096u);
         // Overwrites only the third 4096-byte block. The file still begins as a proper database,
         // so the damage cannot be told from its header.
         bytes.replace(2 * 4096, 4096, Garbage(4096));
         WriteBytes(file, bytes);
       }},
      {"another table shape", [](const std::string& file) { ExecSql(file, "CREATE TABLE prefs(name TEXT, data)"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir caseDir;
    std::string file = caseDir.File("prefs.db");
    c.make(file);
    std::string before = ReadBytes(file);
    // Making the damaged file may have used a store of its own, whose lines must not count among
    // the warnings checked below.
    log.Clear();
    {
      KeyValueStore store(file);
      EXPECT_TRUE(store.OnDisk());
      EXPECT_TRUE(store.All().empty());
      auto warnings = log.Texts(LogLevel::Warn);
      // An assert rather than an expectation, because the lines after it index the first warning.
      ASSERT_EQ(warnings.size(), 1u);
      EXPECT_TRUE(warnings[0].starts_with(fmt::format("Saved progress: \"{}\" was unreadable (", file))) << warnings[0];
      EXPECT_TRUE(warnings[0].ends_with(fmt::format("moved it to \"{}.corrupt-1\" and started a fresh store", file)))
          << warnings[0];
      // Compared inside EXPECT_TRUE so that a mismatch prints the short message instead of
      // kilobytes of binary data.
      EXPECT_TRUE(ReadBytes(file + ".corrupt-1") == before) << "the moved file differs from the damaged one";
      store.SetInt("totalCash", 500);
    }
    // Opens the replacement once more: it must hold the new value and load without a second
    // warning, so the count stays at the 1 from the first opening.
    KeyValueStore store(file);
    EXPECT_EQ(store.GetInt("totalCash"), 500);
    EXPECT_EQ(store.FailedWrites(), 0);
    EXPECT_EQ(log.Texts(LogLevel::Warn).size(), 1u);
    EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
  }
}

TEST_F(KeyValueStoreTest, DamagedFileNeverOverwritesAnEarlierCopy) {
  WriteBytes(path, Garbage(4096));
  // SQLite looks for a database's log under the database's name plus "-wal". It has to move along,
  // or it would lie beside the fresh store as if it were that store's log.
  WriteBytes(path + "-wal", "stale log");
  WriteBytes(path + ".corrupt-1", "first copy");
  { KeyValueStore store(path); }
  // Number 1 is taken, so the damaged file becomes number 2. Its log takes the same number, which
  // keeps the pair matched under SQLite's naming.
  EXPECT_EQ(ReadBytes(path + ".corrupt-1"), "first copy");
  EXPECT_TRUE(ReadBytes(path + ".corrupt-2") == Garbage(4096));
  EXPECT_EQ(ReadBytes(path + ".corrupt-2-wal"), "stale log");
  EXPECT_EQ(log.CountPrefix("Saved progress: \"" + path + "\" was unreadable"), 1);
}

TEST_F(KeyValueStoreTest, RowsOfUnknownOrMismatchedKindAreSkipped) {
  { KeyValueStore(path).SetInt("good", 3); }
  // Kind 0 is an int, 1 a float and 2 a string. 5000000000 is beyond the int32_t maximum of
  // 2147483647, and 1e300 is beyond the largest float, about 3.4e38.
  ExecSql(path,
          "INSERT INTO prefs VALUES ('a', 7, 1), ('b', 0, 'text'), ('c', 0, 5000000000), ('d', 1, 'x'),"
          "('e', 2, 5), ('f', 1, 1e300), ('g', 'float', 0.5)");
  {
    KeyValueStore store(path);
    EXPECT_EQ(store.All().size(), 1u);
    EXPECT_EQ(store.GetInt("good"), 3);
    // One line for each bad row, in key order. The good row loads in spite of them.
    EXPECT_EQ(log.Texts(LogLevel::Warn), (std::vector<std::string>{
                                             "Saved progress: skipped \"a\": unknown kind 7",
                                             "Saved progress: skipped \"b\": an int stored as text",
                                             "Saved progress: skipped \"c\": an int out of range",
                                             "Saved progress: skipped \"d\": a float stored as text",
                                             "Saved progress: skipped \"e\": a string stored as an integer",
                                             "Saved progress: skipped \"f\": a float out of range",
                                             "Saved progress: skipped \"g\": unknown kind float",
                                         }));
    // A skipped key can still be deleted or written over.
    store.DeleteKey("a");
    store.SetFloat("b", 0.25f);
  }
  // A skipped row stays in the file until something replaces or deletes it, so this asks the file
  // itself and not the store.
  EXPECT_EQ(QueryInt(path, "SELECT count(*) FROM prefs WHERE key = 'a'"), 0);
  log.Clear();
  KeyValueStore store(path);
  EXPECT_EQ(store.GetFloat("b"), 0.25f);
  // Only b's line is checked, because the rows that were neither deleted nor written over may be
  // reported again.
  EXPECT_EQ(log.CountPrefix("Saved progress: skipped \"b\""), 0);
}

TEST_F(KeyValueStoreTest, WithoutAWritableFileValuesLiveInMemory) {
  // SQLite creates a missing file but not a missing folder, so this path cannot be opened. The
  // last check shows that the store does not create the folder either.
  std::string missing = dir.File("no such folder/prefs.db");
  KeyValueStore store(missing);
  EXPECT_FALSE(store.OnDisk());
  ASSERT_EQ(log.Texts(LogLevel::Error).size(), 1u);
  EXPECT_TRUE(
      log.Texts(LogLevel::Error)[0].starts_with(fmt::format("Saved progress: could not open \"{}\" (", missing)));
  EXPECT_TRUE(log.Texts(LogLevel::Error)[0].ends_with("values are kept in memory only for this run"));
  store.SetInt("totalCash", 40);
  store.SetString("modeSelected", "stunts");
  store.DeleteKey("modeSelected");
  // With no file behind the store, both calls must still return and log nothing.
  store.Save();
  store.WaitForSave();
  EXPECT_EQ(store.GetInt("totalCash"), 40);
  EXPECT_FALSE(store.HasKey("modeSelected"));
  // Counts lines of every level: the error at opening stays the only one, whatever is set, deleted
  // or saved afterwards.
  EXPECT_EQ(log.Lines().size(), 1u);
  EXPECT_FALSE(fs::exists(missing));
}

TEST_F(KeyValueStoreTest, FullDiskIsLoggedAndTheRunGoesOn) {
  { KeyValueStore(path).SetInt("totalCash", 100); }
  // The present size in pages becomes the limit below, so the file can take changes within its
  // pages but cannot grow.
  int64_t pages = QueryInt(path, "PRAGMA page_count");
  ASSERT_GT(pages, 0);
  const std::string big(64 * 1024, 'x');  // needs new overflow pages, which the limit refuses
  {
    // SQLite applies max_page_count to the connection and does not store it in the file, so the
    // store opened later without it can grow the file again.
    KeyValueStore store(path, StoreOptions{{fmt::format("max_page_count={}", pages)}});
    store.SetString("PlayerNames", big);
    store.SetString("PlayerNames", big + "y");
    store.WaitForSave();
    // Both writes count as failed, yet only the first is logged. The newer value is the one the
    // run goes on reading.
    EXPECT_EQ(store.FailedWrites(), 2);
    EXPECT_EQ(log.Texts(LogLevel::Warn),
              std::vector<std::string>{"Saved progress: could not write \"PlayerNames\": database or disk is full; "
                                       "values not written are kept in memory for this run"});
    EXPECT_EQ(store.GetString("PlayerNames"), big + "y");
    store.SetInt("totalCash", 150);  // fits in a page the file already has
    store.WaitForSave();
    // Still 2: totalCash was written, and the big value that is still waiting is not counted a
    // second time.
    EXPECT_EQ(store.FailedWrites(), 2);
    EXPECT_EQ(log.Texts(LogLevel::Warn).size(), 1u);  // the big value still does not fit: writing has not recovered
  }
  log.Clear();
  KeyValueStore store(path);
  // The big value lived only in the memory of the closed store, while totalCash did reach the
  // file.
  EXPECT_FALSE(store.HasKey("PlayerNames"));
  EXPECT_EQ(store.GetInt("totalCash"), 150);
  store.SetString("PlayerNames", big);
  store.WaitForSave();
  EXPECT_EQ(store.FailedWrites(), 0);
  EXPECT_TRUE(Problems().empty());
}

// Runs `body` in a child process and returns the text it reports. Root writes through any file
// mode, so as root the child first drops to the unprivileged "nobody" user; where that is not
// allowed it opens the store with query_only instead, which refuses writes the same way.
std::string RunUnprivileged(const std::function<std::string(const StoreOptions&)>& body, bool dropPrivileges = true) {
  int fds[2];
  if (pipe(fds) != 0) return "pipe failed";
  pid_t pid = fork();
  if (pid < 0) return "fork failed";
  if (pid == 0) {
    close(fds[0]);
    StoreOptions options;
    if (dropPrivileges && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
      options.pragmas.push_back("query_only=1");
    std::string report = body(options);
    ssize_t written = write(fds[1], report.data(), report.size());
    // Skips the destructors and exit handlers copied from the parent, which must run there only.
    // The exit code tells the parent whether the whole report went out.
    _exit(written == static_cast<ssize_t>(report.size()) ? 0 : 1);
  }
  // Without this the read loop would wait for ever, since the pipe only ends when every copy of
  // its write end is closed.
  close(fds[1]);
  std::string report;
  char buffer[256];
  ssize_t n;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0) report.append(buffer, n);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // Text added to the report makes the caller's comparison fail and shows why, even if the child
  // died after writing everything.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) report += " (child failed)";
  return report;
}

TEST_F(KeyValueStoreTest, ReadOnlyStoreLoadsAndKeepsWritesInMemory) {
  {
    KeyValueStore store(path);
    store.SetInt("totalCash", 120);
    store.SetFloat("musicVolume", 0.8f);
    store.SetString("modeSelected", "stunts");
  }
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  // The folder matters as well as the file: SQLite creates its companion files there. Both modes
  // still let any user read.
  ASSERT_EQ(chmod(dir.Path().c_str(), 0555), 0);
  std::string report = RunUnprivileged([&](const StoreOptions& options) {
    // The child needs a capture of its own, because after the fork its log lines never reach the
    // fixture's capture in the parent.
    LogCapture childLog;
    KeyValueStore store(path, options);
    // Formatted before the writes below, so it shows what came from the file and not what this run
    // set.
    std::string loaded = fmt::format("{} {} {}", store.GetInt("totalCash"), store.GetFloat("musicVolume"),
                                     store.GetString("modeSelected"));
    store.SetInt("totalCash", 999);
    store.DeleteKey("modeSelected");
    store.Save();
    store.WaitForSave();
    return fmt::format("on disk {}, loaded {}, now {} {}, keeps changes {}, logged {}", store.OnDisk(), loaded,
                       store.GetInt("totalCash"), store.HasKey("modeSelected"), store.KeepsChanges(),
                       fmt::join(childLog.Texts(), " | "));
  });
  // A file that can be read counts as on disk even though changes are not kept, so OnDisk() and
  // KeepsChanges() answer different questions.
  EXPECT_EQ(report, fmt::format("on disk true, loaded 120 0.8 stunts, now 999 false, keeps changes false, logged "
                                "Saved progress: \"{}\" cannot be written; values written this run will not be kept",
                                path));
  // The modes are put back so that the parent can open the store normally. It must then find 120
  // and "stunts", untouched by the child's changes.
  ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
  ASSERT_EQ(chmod(path.c_str(), 0644), 0);
  KeyValueStore store(path);
  EXPECT_EQ(store.GetInt("totalCash"), 120);
  EXPECT_EQ(store.GetString("modeSelected"), "stunts");
}

// A data folder that cannot take the store's companion files (a read-only folder, a disk with
// no room for the 32 KiB WAL index): the progress is read from the file, with the values of a
// log left by a killed run, and one line says that this run's changes are not kept. The child
// simulates the full disk with a file size limit of 16 KiB (writes past it fail with EFBIG).
TEST_F(KeyValueStoreTest, FolderWithoutRoomForTheIndexStillLoadsTheProgress) {
  struct Case {
    const char* name;
    bool readOnlyFolder;
    bool logLeftByAKilledRun;
  };
  // Two ways of refusing the index, each with and without a log whose values are not yet in the
  // main file.
  for (Case c :
       {Case{"read-only folder", true, false}, Case{"read-only folder, log of a killed run", true, true},
        Case{"under 32 KiB free", false, false}, Case{"under 32 KiB free, log of a killed run", false, true}}) {
    SCOPED_TRACE(c.name);
    test::TempDir caseDir;
    std::string file = caseDir.File("prefs.db");
    {
      // For a killed run the values are written elsewhere first, and only copies of the files land
      // in the folder under test.
      KeyValueStore store(c.logLeftByAKilledRun ? dir.File("killed.db") : file);
      store.SetInt("totalCash", 120);
      store.SetFloat("musicVolume", 0.8f);
      store.SetString("modeSelected", "stunts");
      if (c.logLeftByAKilledRun) {  // the main file and its log as a SIGKILL leaves them, without the index
        // The values must be committed before the copy, and the store must still be open: when the
        // last connection closes, SQLite moves the log into the main file and deletes it.
        store.WaitForSave();
        fs::copy_file(store.Path(), file);
        fs::copy_file(store.Path() + "-wal", file + "-wal");
      }
    }
    // The files themselves are writable for everyone, so what stops the child is the folder or the
    // size limit and not the mode of a file.
    ASSERT_EQ(chmod(file.c_str(), 0666), 0);
    if (fs::exists(file + "-wal")) {
      ASSERT_EQ(chmod((file + "-wal").c_str(), 0666), 0);
    }
    if (c.readOnlyFolder) {
      ASSERT_EQ(chmod(caseDir.Path().c_str(), 0555), 0);
    }
    std::string report = RunUnprivileged(
        [&](const StoreOptions& options) {
          LogCapture childLog;
          if (!c.readOnlyFolder) {
            // By default this signal kills a process that writes past its size limit. Ignored, it
            // lets the write fail with an error that the store can handle.
            signal(SIGXFSZ, SIG_IGN);
            // 16 KiB is less than the 32 KiB the index needs. The limit is set in the child, so
            // the parent's own writes are not affected.
            rlimit limit{16 * 1024, 16 * 1024};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("setrlimit failed");
          }
          KeyValueStore store(file, options);
          std::string loaded = fmt::format("{} {} {}", store.GetInt("totalCash"), store.GetFloat("musicVolume"),
                                           store.GetString("modeSelected"));
          store.SetInt("totalCash", 999);
          store.DeleteKey("modeSelected");
          store.Save();
          store.WaitForSave();
          std::vector<std::string> problems = childLog.Texts(LogLevel::Warn);
          for (auto& line : childLog.Texts(LogLevel::Error)) problems.push_back(line);
          return fmt::format("loaded {}, now {} {}, logged {}", loaded, store.GetInt("totalCash"),
                             store.HasKey("modeSelected"), fmt::join(problems, " | "));
        },
        /*dropPrivileges=*/c.readOnlyFolder);
    // All four cases must give the same text: the values are loaded, the changes are seen by this
    // run, and exactly one problem is logged.
    EXPECT_EQ(report, fmt::format("loaded 120 0.8 stunts, now 999 false, logged Saved progress: \"{}\" cannot be "
                                  "written; values written this run will not be kept",
                                  file));
    ASSERT_EQ(chmod(caseDir.Path().c_str(), 0755), 0);
    KeyValueStore store(file);
    // The child's 999 and its delete are gone. Where there was a log, the values in it are still
    // found.
    EXPECT_EQ(store.GetInt("totalCash"), 120);
    EXPECT_EQ(store.GetString("modeSelected"), "stunts");
  }
}

// Writes refused by the file (here a trigger standing in for a full disk) are reported once,
// and once more when writing works again; what failed meanwhile is written then.
TEST_F(KeyValueStoreTest, WriteFailuresAreReportedOnceAndRetriedWhenWritingWorksAgain) {
  KeyValueStore store(path);
  store.SetInt("Level", 1);
  // The first value must be in the file before the trigger exists, or it could be refused along
  // with the rest.
  store.WaitForSave();
  // A trigger belongs to the database, so one created over this second connection also acts on the
  // store's writes. It covers inserts only, which is why the delete below still works.
  ExecSql(path, "CREATE TRIGGER full BEFORE INSERT ON prefs BEGIN SELECT RAISE(FAIL, 'database or disk is full'); END");
  for (int i = 0; i < 6; ++i) store.SetInt(fmt::format("UnlockedColor{}", i), 1);
  store.SetInt("Level", 2);  // an update goes through the insert, so it fails too
  store.DeleteKey("Level");  // works, but what failed before still does not
  store.WaitForSave();
  // Six colours and the update of "Level" make 7. The delete succeeded and is not counted.
  EXPECT_EQ(store.FailedWrites(), 7);
  EXPECT_EQ(log.Texts(LogLevel::Warn),
            std::vector<std::string>{"Saved progress: could not write \"UnlockedColor0\": database or disk is full; "
                                     "values not written are kept in memory for this run"});
  EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
  EXPECT_EQ(store.GetInt("UnlockedColor5"), 1);
  // None of the colours got in, and the delete removed the one row that was there.
  EXPECT_EQ(QueryInt(path, "SELECT count(*) FROM prefs"), 0);

  log.Clear();
  ExecSql(path, "DROP TRIGGER full");
  // A write that succeeds is what shows the store that the file accepts data again, and the values
  // held back go in with it.
  store.SetInt("totalCash", 5);
  store.WaitForSave();
  EXPECT_EQ(log.Texts(LogLevel::Warn), std::vector<std::string>{"Saved progress: writing works again"});
  // Six colours and totalCash make 7. The failed update of "Level" is not among them, because the
  // key was deleted after it.
  EXPECT_EQ(QueryInt(path, "SELECT count(*) FROM prefs"), 7);
  store.SetInt("totalCash", 6);
  store.WaitForSave();
  // Still the one line from before: recovery is announced once, not after each good write.
  EXPECT_EQ(log.Texts(LogLevel::Warn).size(), 1u);
}

// A batch reaches the file in one transaction: when one of its writes fails none is kept,
// while this run reads every value.
TEST_F(KeyValueStoreTest, ABatchIsWrittenWhollyOrNotAtAll) {
  KeyValueStore store(path);
  store.SetInt("totalCash", 100);
  {
    KeyValueStore::Batch batch(store);
    store.SetInt("totalCash", 250);
    store.SetInt("stunts_LevelNo", 1);
    // Waiting inside an open batch returns without ending it, so the query over another connection
    // still sees the old 100.
    store.WaitForSave();
    EXPECT_EQ(QueryInt(path, "SELECT value FROM prefs WHERE key = 'totalCash'"), 100);  // not before its end
  }
  store.WaitForSave();
  EXPECT_EQ(QueryInt(path, "SELECT value FROM prefs WHERE key = 'stunts_LevelNo'"), 1);
  EXPECT_EQ(QueryInt(path, "SELECT value FROM prefs WHERE key = 'totalCash'"), 250);

  // Refuses a single key, so the batch's other two changes would succeed if each were written on
  // its own.
  ExecSql(path,
          "CREATE TRIGGER full BEFORE INSERT ON prefs WHEN NEW.key = 'open world_LevelNo' "
          "BEGIN SELECT RAISE(FAIL, 'database or disk is full'); END");
  {
    KeyValueStore::Batch batch(store);
    store.SetInt("totalCash", 400);
    {
      // The end of this inner batch must not commit anything, since the outer batch still has a
      // delete to add.
      KeyValueStore::Batch inner(store);  // joins the outer one
      store.SetInt("open world_LevelNo", 1);
    }
    store.DeleteKey("stunts_LevelNo");
  }
  store.WaitForSave();
  EXPECT_EQ(store.GetInt("totalCash"), 400);
  EXPECT_EQ(store.GetInt("open world_LevelNo"), 1);
  // All three changes count as failed, the delete included, although the file refused just one of
  // them.
  EXPECT_EQ(store.FailedWrites(), 3);
  // The file is as it was before the batch: the earlier amount, the level that the batch wanted to
  // delete, and no trace of the refused key.
  EXPECT_EQ(QueryInt(path, "SELECT value FROM prefs WHERE key = 'totalCash'"), 250);
  EXPECT_EQ(QueryInt(path, "SELECT value FROM prefs WHERE key = 'stunts_LevelNo'"), 1);
  EXPECT_EQ(QueryInt(path, "SELECT count(*) FROM prefs WHERE key = 'open world_LevelNo'"), 0);
}

// The store marks its files; a valid database of another program is moved aside untouched, and
// a file of ours written before the marks (no id, our one table) is kept and marked.
TEST_F(KeyValueStoreTest, OnlyItsOwnFilesAreAdopted) {
  // Holds one int and one string row in the store's own table shape and sets no application_id,
  // which SQLite then reports as 0.
  const std::string ourTable =
      "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind INTEGER NOT NULL, value);"
      "INSERT INTO prefs VALUES ('totalCash', 0, 700), ('modeSelected', 2, 'stunts');";
  struct Case {
    const char* name;
    std::string sql;
    bool adopted;
  };
  const std::vector<Case> cases = {
      {"ours from before the marks", "PRAGMA journal_mode=WAL;" + ourTable, true},
      {"ours from before the marks, rollback journal", ourTable, true},
      {"another program's id on our table", "PRAGMA application_id=1234;" + ourTable, false},
      {"our table beside another program's tables", ourTable + "CREATE TABLE visits(url TEXT, at INTEGER);", false},
      {"another program's tables only",
       "CREATE TABLE visits(url TEXT, at INTEGER); INSERT INTO visits VALUES ('a', 1);", false},
      {"another program's index on our table", ourTable + "CREATE INDEX by_value ON prefs(value);", false},
  };
  int64_t ourId = 0;
  {
    KeyValueStore fresh(path);
    fresh.SetInt("x", 1);
  }
  // Read from a store that was just created, so the test does not repeat the number. It must not
  // be 0, which is what an unmarked database has.
  ourId = QueryInt(path, "PRAGMA application_id");
  EXPECT_NE(ourId, 0);
  EXPECT_EQ(QueryInt(path, "PRAGMA user_version"), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir caseDir;
    std::string file = caseDir.File("prefs.db");
    ExecSql(file, c.sql);
    // Taken after ExecSql has closed its connection, so these are the final bytes that a moved
    // file must match.
    std::string before = ReadBytes(file);
    log.Clear();
    {
      KeyValueStore store(file);
      // 0 and the empty string are the defaults, which here mean that a fresh store was started.
      EXPECT_EQ(store.GetInt("totalCash"), c.adopted ? 700 : 0);
      EXPECT_EQ(store.GetString("modeSelected"), c.adopted ? "stunts" : "");
      EXPECT_EQ(log.CountPrefix(fmt::format("Saved progress: \"{}\" was unreadable", file)), c.adopted ? 0 : 1);
      EXPECT_EQ(fs::exists(file + ".corrupt-1"), !c.adopted);
      if (!c.adopted) {
        EXPECT_TRUE(ReadBytes(file + ".corrupt-1") == before) << "the other program's file was changed";
      }
      store.SetInt("Level", 2);
    }
    // Both outcomes end with a marked file: the adopted one gets the id, and the fresh one has it
    // from the start.
    EXPECT_EQ(QueryInt(file, "PRAGMA application_id"), ourId);
    KeyValueStore again(file);
    EXPECT_EQ(again.GetInt("Level"), 2);
    EXPECT_EQ(again.GetInt("totalCash"), c.adopted ? 700 : 0);
  }
}

TEST_F(KeyValueStoreTest, WrongKindReadGivesTheDefaultWithOneWarning) {
  KeyValueStore store(path);
  store.SetInt("Vibration", 1);
  store.SetFloat("masterVolume", 0.5f);
  store.SetString("modeSelected", "stunts");
  store.WaitForSave();  // the writer's commit lines must not land among the read warnings
  struct Case {
    // True if the read gave back the default it passed. Each default differs from the stored value
    // even after conversion: reading the int 1 as a float would give 1.0, not 0.25.
    std::function<bool()> readGivesDefault;
    const char* warning;
  };
  const std::vector<Case> cases = {
      {[&] { return store.GetFloat("Vibration", 0.25f) == 0.25f; },
       "Saved value \"Vibration\" is an int, read as float; using the default"},
      {[&] { return store.GetString("Vibration", "d") == "d"; },
       "Saved value \"Vibration\" is an int, read as string; using the default"},
      {[&] { return store.GetInt("masterVolume", 7) == 7; },
       "Saved value \"masterVolume\" is a float, read as int; using the default"},
      {[&] { return store.GetString("masterVolume", "d") == "d"; },
       "Saved value \"masterVolume\" is a float, read as string; using the default"},
      {[&] { return store.GetInt("modeSelected", 7) == 7; },
       "Saved value \"modeSelected\" is a string, read as int; using the default"},
      {[&] { return store.GetFloat("modeSelected", 0.25f) == 0.25f; },
       "Saved value \"modeSelected\" is a string, read as float; using the default"},
  };
  for (const Case& c : cases) {
    log.Clear();
    EXPECT_TRUE(c.readGivesDefault()) << c.warning;
    // Compares lines of every level, and the log is cleared before each case, so the read must log
    // exactly this one line.
    EXPECT_EQ(log.Texts(), std::vector<std::string>{c.warning});
  }
  // A read of the wrong kind changes nothing: the right kind still finds each value.
  EXPECT_EQ(store.GetInt("Vibration"), 1);
  EXPECT_EQ(store.GetFloat("masterVolume"), 0.5f);
  EXPECT_EQ(store.GetString("modeSelected"), "stunts");
}

TEST_F(KeyValueStoreTest, SaveMovesTheLogIntoTheMainFile) {
  // A missing log counts as size 0, the same as an empty one, since both mean that nothing is left
  // outside the main file.
  auto walSize = [&] { return fs::exists(path + "-wal") ? fs::file_size(path + "-wal") : 0; };
  KeyValueStore store(path);
  for (int i = 0; i < 100; ++i) store.SetInt(fmt::format("UnlockedColor{}", i), i);
  // Without something in the log first, the size of 0 after saving would prove nothing.
  ASSERT_GT(walSize(), 0u);
  store.Save();
  store.Save();
  // The size may be checked only after this, because Save() can return while its work is still
  // pending.
  store.WaitForSave();
  EXPECT_EQ(walSize(), 0u);

  // The main file alone now holds every value.
  fs::copy_file(path, dir.File("copy.db"));
  {
    // The copy has no log beside it, so a value that had stayed in the log would be missing here.
    KeyValueStore copy(dir.File("copy.db"));
    EXPECT_EQ(copy.All().size(), 100u);
    EXPECT_EQ(copy.GetInt("UnlockedColor99"), 99);
  }
  // Writing goes on after a checkpoint, and a Save() still pending at close is finished.
  store.SetInt("totalCash", 7);
  store.Save();
  EXPECT_EQ(store.GetInt("totalCash"), 7);
  EXPECT_TRUE(Problems().empty());
}

TEST(StoreKind, NamesAndTextForms) {
  for (StoreKind kind : {StoreKind::Int, StoreKind::Float, StoreKind::String})
    EXPECT_EQ(ParseStoreKind(StoreKindName(kind)), kind);
  // Names match by exact case, and text that is no kind gives nullopt instead of a fallback kind.
  EXPECT_EQ(ParseStoreKind("Int"), std::nullopt);
  EXPECT_EQ(ParseStoreKind(""), std::nullopt);
  // Written as a subtraction because 2147483648 does not fit an int, so negating that literal
  // would give a wider type.
  EXPECT_EQ((StoreValue{StoreKind::Int, -2147483647 - 1}).ToText(), "-2147483648");
  EXPECT_EQ((StoreValue{StoreKind::Float, 0.8f}).ToText(), "0.8");
  // The shortest digits that read back as the same float. Printed as a double, the value would
  // show many more.
  EXPECT_EQ((StoreValue{StoreKind::Float, 1.0f / 3.0f}).ToText(), "0.33333334");
  EXPECT_EQ((StoreValue{StoreKind::String, std::string("open world")}).ToText(), "open world");
}

}  // namespace
}  // namespace rr
