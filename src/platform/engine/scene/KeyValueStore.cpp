// The saved progress store on SQLite.
//
// The frame thread never touches SQLite after the open: a write goes into the in-memory map
// `values_` (the truth for reads) and onto a queue, and one writer thread, which owns the
// connection from then on, commits what is queued in order, as one transaction per round (a
// write that fails in it is found by committing the round's writes one by one); a round comes
// every few milliseconds while there are writes (a save is taken by the next one), at once for a
// wait (WaitForSave). The queue is a list without a lock, so the frame thread never waits for the
// writer. Every commit is durable in the WAL against a crash of the process once it returns;
// the writer then logs, at debug level, "Saved progress: saved through write N" and
// `SavedThrough()` says N. A failed write keeps its value in memory for this run, and the keys
// that failed are written again after the next commit that works.
//
// Opening tries, in order: read-write (SQLite falls back to read-only by itself when the file is
// write-protected); then, for a file that is there but cannot be opened that way (a read-only
// folder or a full disk cannot take the -wal or -shm file), read-only with the WAL index in our
// memory, then an immutable read-only open of the main file alone. A file that is not a store of
// ours (not a database, failed quick_check, another program's application id or tables, a prefs
// table of another shape) is left as it was found (no checkpoint on close) and renamed to
// "<path>.corrupt-<N>" together with its -wal/-shm/-journal, and a fresh store is made in its
// place. A file without our id that holds just our table was written before the id existed: it
// is kept and marked. When nothing works the store runs from memory only.
//
// Save() asks the writer to commit what is queued and then checkpoint: a PASSIVE checkpoint that
// copies the WAL into the main file, then a TRUNCATE one that empties the WAL file. Automatic
// checkpoints are off; the writer's syncs all happen in its checkpoints and at close.
#include "platform/engine/scene/KeyValueStore.hpp"

#include <sqlite3.h>

#include <atomic>
#include <cctype>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/engine/core/Log.hpp"

namespace rr {
namespace {

constexpr int kBusyTimeoutMs = 3000;
constexpr std::chrono::milliseconds kCommitInterval{4};  // between rounds while there are writes
constexpr std::chrono::milliseconds kIdleInterval{50};   // between looks once idle
constexpr size_t kEagerQueue = 256;                      // queued writes that wake the writer at once
constexpr int kIdleRoundsBeforeSlowing = 3;
constexpr int kBusyRetries = 5;
constexpr std::chrono::milliseconds kBusyRetryPause{20};
const char* const kFileSuffixes[] = {"", "-wal", "-shm", "-journal"};

const char* Article(StoreKind kind) { return kind == StoreKind::Int ? "an" : "a"; }

const char* ColumnTypeName(int type) {
  switch (type) {
    case SQLITE_INTEGER: return "an integer";
    case SQLITE_FLOAT: return "a real";
    case SQLITE_TEXT: return "text";
    case SQLITE_BLOB: return "a blob";
    default: return "null";
  }
}

// A null pointer would bind SQL NULL; an empty key is still a key.
const char* KeyText(std::string_view key) { return key.data() ? key.data() : ""; }

std::string ErrorText(sqlite3* db) { return db ? sqlite3_errmsg(db) : "out of memory"; }

// The last call on `db` failed because another connection held a lock for a moment.
bool IsBusy(sqlite3* db) {
  const int code = db ? sqlite3_errcode(db) & 0xff : SQLITE_OK;
  return code == SQLITE_BUSY || code == SQLITE_LOCKED;
}

// Percent-encodes a file path for a "file:" URI (needed for the immutable open).
std::string FileUri(const std::string& path) {
  std::string uri = "file:";
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      uri += static_cast<char>(c);
    } else {
      uri += fmt::format("%{:02X}", c);
    }
  }
  return uri + "?immutable=1";
}

bool Exec(sqlite3* db, const std::string& sql) {
  return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Copies the WAL into the main file and empties it. Returns an error text, empty on success.
std::string Checkpoint(sqlite3* db) {
  int logFrames = 0, copiedFrames = 0;
  int rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames, &copiedFrames);
  if (rc != SQLITE_OK) return ErrorText(db);
  rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  // Busy here only means the WAL could not be emptied; what the passive pass copied is safe.
  if (rc == SQLITE_BUSY && logFrames == copiedFrames) return {};
  if (rc != SQLITE_OK) return ErrorText(db);
  return {};
}

enum class OpenResult { Ok, Corrupt, Failed };

// How the file is opened. When it cannot be opened for writing, it is read without writing:
// first with the WAL index in our own memory (reads the log a killed run left and needs no -shm
// file, so it works in a read-only folder and on a full disk), then as an immutable file (the
// main file alone, for a folder where not even the log can be opened).
enum class OpenMode { ReadWrite, ReadOnlyPrivateIndex, Immutable };

// Marks in the file's header: whose file it is and the layout of its table.
constexpr int32_t kApplicationId = 0x52675275;
constexpr int32_t kFormatVersion = 1;

}  // namespace

const char* StoreKindName(StoreKind kind) {
  switch (kind) {
    case StoreKind::Int: return "int";
    case StoreKind::Float: return "float";
    case StoreKind::String: return "string";
  }
  return "unknown";
}

std::optional<StoreKind> ParseStoreKind(std::string_view name) {
  for (StoreKind kind : {StoreKind::Int, StoreKind::Float, StoreKind::String})
    if (name == StoreKindName(kind)) return kind;
  return std::nullopt;
}

std::string StoreValue::ToText() const {
  return std::visit(
      [](const auto& v) -> std::string {
        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>) {
          return v;
        } else {
          return fmt::format("{}", v);
        }
      },
      value);
}

struct KeyValueStore::Impl {
  // One key's new value (none: deleted), and the writes that reach the file together.
  struct Change {
    std::string key;
    std::optional<StoreValue> value;
  };
  struct Unit {
    std::vector<Change> changes;
  };

  sqlite3* db = nullptr;
  sqlite3_stmt* upsert = nullptr;
  sqlite3_stmt* erase = nullptr;
  bool canWrite = false;  // values written this run reach the file
  std::string reason;     // why the last open step failed
  // What the open found in the file.
  bool hasTable = false;
  int64_t applicationId = 0;

  // The writer thread and what it shares with the frame thread (under `mutex`).
  std::mutex mutex;
  std::condition_variable wake;
  std::condition_variable finished;
  std::thread writer;
  // The queue: a list the frame thread appends to and the writer takes from, without a lock
  // (so the frame thread never waits for the writer). `head` is the writer's (the last node it
  // took, or the first, empty one), `tail` the frame thread's.
  // Nodes the writer is done with go back to the frame thread, which made them and frees them:
  // a free of another thread's memory takes that thread's allocator lock.
  struct Node {
    Unit unit;
    uint64_t through = 0;  // the serial of the unit's last write
    std::atomic<Node*> next{nullptr};
    Node* retiredNext = nullptr;
  };
  Node* head = new Node;
  Node* tail = head;
  std::atomic<Node*> retired{nullptr};
  uint64_t writeSerial = 0;  // frame thread: writes queued so far
  std::atomic<uint64_t> queuedThrough{0};
  std::atomic<size_t> queuedUnits{0};
  std::atomic<uint64_t> checkpointsRequested{0};
  uint64_t flushesRequested = 0;  // WaitForSave() tickets, under `mutex`
  // The writer's progress, under `mutex`.
  uint64_t processedThrough = 0;
  uint64_t checkpointsDone = 0;
  uint64_t flushesDone = 0;
  bool stopping = false;
  std::atomic<uint64_t> savedThrough{0};
  std::atomic<int> failedWrites{0};
  // The writer's own books: keys whose value in the file is out of date, with the value to write.
  std::map<std::string, std::optional<StoreValue>, std::less<>> unsaved;
  bool writesFailing = false;

  ~Impl() {
    {
      std::lock_guard lock(mutex);
      stopping = true;
    }
    wake.notify_all();
    if (writer.joinable()) writer.join();
    while (Node* n = head) {
      head = n->next.load();
      delete n;
    }
    FreeRetired();
    Close();
  }

  void Close() {
    sqlite3_finalize(upsert);
    sqlite3_finalize(erase);
    upsert = erase = nullptr;
    // As the last connection, closing also checkpoints and removes the WAL.
    if (db && sqlite3_close(db) != SQLITE_OK) Log::Warn("Saved progress: could not close the store: {}", ErrorText(db));
    db = nullptr;
    canWrite = false;
  }

  // The first value of the first row of `sql`, if any.
  std::optional<int64_t> QueryInt(const char* sql) {
    sqlite3_stmt* st = nullptr;
    std::optional<int64_t> result;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      result = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return result;
  }

  // Opens the file, checks that it is a readable store of ours and readies it.
  OpenResult Open(const std::string& path, OpenMode mode) {
    if (!Connect(path, mode)) return OpenResult::Failed;
    OpenResult result = CheckReadable();
    if (result == OpenResult::Ok) result = CheckIsOurs();
    if (result == OpenResult::Ok) result = SetUp();
    return result;
  }

  bool Connect(const std::string& path, OpenMode mode) {
    Close();
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    std::string name = path;
    if (mode == OpenMode::ReadOnlyPrivateIndex) flags = SQLITE_OPEN_READWRITE;  // the lock needs a writable handle
    if (mode == OpenMode::Immutable) {
      flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
      name = FileUri(path);
    }
    if (sqlite3_open_v2(name.c_str(), &db, flags, nullptr) != SQLITE_OK) {
      reason = ErrorText(db);
      return false;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // SQLite itself falls back to read-only for a write-protected file.
    canWrite = mode == OpenMode::ReadWrite && sqlite3_db_readonly(db, "main") != 1;
    if (mode == OpenMode::ReadOnlyPrivateIndex) {
      // Set before the first read, the exclusive lock keeps the WAL index in our memory.
      sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
      Exec(db, "PRAGMA locking_mode=EXCLUSIVE");
      Exec(db, "PRAGMA query_only=1");
    }
    return true;
  }

  // Leaves a file we judge damaged as it is: no checkpoint from its WAL on close.
  OpenResult Corrupt() {
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    return OpenResult::Corrupt;
  }

  // The first read tells a damaged file from one we merely cannot open.
  OpenResult CheckReadable() {
    sqlite3_stmt* check = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr);
    std::string verdict;
    if (rc == SQLITE_OK) {
      rc = sqlite3_step(check);
      if (rc == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(check, 0);
        verdict = text ? reinterpret_cast<const char*>(text) : "";
        rc = SQLITE_OK;
      }
    }
    reason = ErrorText(db);
    sqlite3_finalize(check);
    if (rc != SQLITE_OK) {
      int primary = rc & 0xff;
      return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT ? Corrupt() : OpenResult::Failed;
    }
    if (verdict != "ok") {
      for (char& c : verdict)
        if (c == '\n') c = ' ';
      reason = "integrity check: " + verdict;
      return Corrupt();
    }
    return OpenResult::Ok;
  }

  // Our files carry our application id. A file without an id is ours from before the id was
  // written when it holds our one table and nothing else (or nothing at all); any other file
  // belongs to another program. Nothing is changed before this is known, so a file that is not
  // ours is moved aside untouched.
  OpenResult CheckIsOurs() {
    applicationId = QueryInt("PRAGMA application_id").value_or(0);
    hasTable = QueryInt("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'prefs'").has_value();
    if (applicationId != 0 && applicationId != kApplicationId) {
      reason = fmt::format("the file of another program (application id {})", applicationId);
      return Corrupt();
    }
    if (applicationId == 0) {
      int64_t others = QueryInt(
                           "SELECT count(*) FROM sqlite_master WHERE NOT (type = 'table' AND name = 'prefs') "
                           "AND name <> 'sqlite_autoindex_prefs_1'")
                           .value_or(0);
      if (others > 0) {
        reason = "the file of another program (holds other tables)";
        return Corrupt();
      }
    }
    // Preparing both statements checks the table's shape, including the key's uniqueness.
    if (hasTable && !PrepareStatements()) return Corrupt();
    return OpenResult::Ok;
  }

  bool PrepareStatements() {
    int rc = sqlite3_prepare_v2(db,
                                "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
                                "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                                -1, &upsert, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(db, "DELETE FROM prefs WHERE key = ?1", -1, &erase, nullptr);
    if (rc != SQLITE_OK) reason = ErrorText(db);
    return rc == SQLITE_OK;
  }

  // Journal settings, the table of a new store and the marks of a file from before the marks.
  OpenResult SetUp() {
    if (!canWrite) {
      if (hasTable) return OpenResult::Ok;
      reason = "read-only and holds no saved values";
      return OpenResult::Failed;
    }
    Exec(db, "PRAGMA journal_mode=WAL");
    Exec(db, "PRAGMA synchronous=NORMAL");
    Exec(db, "PRAGMA wal_autocheckpoint=0");
    const std::string marks =
        fmt::format("PRAGMA application_id={}; PRAGMA user_version={};", kApplicationId, kFormatVersion);
    if (!hasTable) {
      // One transaction, so a new table is never left without its marks.
      if (!Exec(db, "BEGIN IMMEDIATE; CREATE TABLE prefs(key TEXT PRIMARY KEY, kind INTEGER NOT NULL, value); " +
                        marks + " COMMIT")) {
        reason = ErrorText(db);
        Exec(db, "ROLLBACK");
        return OpenResult::Failed;
      }
      if (!PrepareStatements()) return OpenResult::Failed;
    } else if (applicationId == 0 && !Exec(db, marks)) {
      // Marked on a later run; the file is still ours.
      Log::Info("Saved progress: could not mark the store as ours: {}", ErrorText(db));
    }
    return OpenResult::Ok;
  }

  // Renames the damaged file and its companions to the first free "<path>.corrupt-<N>".
  std::optional<std::string> MoveAside(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (int n = 1; n < 10000; ++n) {
      std::string base = fmt::format("{}.corrupt-{}", path, n);
      bool taken = false;
      for (const char* suffix : kFileSuffixes)
        taken = taken || fs::symlink_status(base + suffix, ec).type() != fs::file_type::not_found;
      if (taken) continue;
      for (const char* suffix : kFileSuffixes) {
        std::string from = path + suffix;
        if (fs::symlink_status(from, ec).type() == fs::file_type::not_found) continue;
        fs::rename(from, base + suffix, ec);
        if (ec && *suffix == '\0') {
          reason += "; could not move it aside: " + ec.message();
          return std::nullopt;
        }
      }
      return base;
    }
    reason += "; no free name to move it aside";
    return std::nullopt;
  }

  // Opens the store at `path` by the first way that works; false when none does.
  bool OpenAny(const std::string& path) {
    OpenResult result = Open(path, OpenMode::ReadWrite);
    if (result == OpenResult::Failed) result = OpenForReading(path);
    if (result == OpenResult::Corrupt) result = ReplaceDamaged(path);
    if (result != OpenResult::Ok) {
      Log::Error("Saved progress: could not open \"{}\" ({}); values are kept in memory only for this run", path,
                 reason);
      Close();
      return false;
    }
    if (!canWrite)
      Log::Warn("Saved progress: \"{}\" cannot be written; values written this run will not be kept", path);
    return true;
  }

  // The file is there but cannot be written (read-only file or folder, no room for the WAL index).
  OpenResult OpenForReading(const std::string& path) {
    const std::string first = reason;
    OpenResult result = Open(path, OpenMode::ReadOnlyPrivateIndex);
    if (result == OpenResult::Failed) result = Open(path, OpenMode::Immutable);
    if (result == OpenResult::Failed) reason = first;
    return result;
  }

  OpenResult ReplaceDamaged(const std::string& path) {
    std::string what = reason;
    Close();
    std::optional<std::string> moved = MoveAside(path);
    if (!moved) return OpenResult::Failed;
    Log::Warn("Saved progress: \"{}\" was unreadable ({}); moved it to \"{}\" and started a fresh store", path, what,
              *moved);
    return Open(path, OpenMode::ReadWrite);
  }

  // Reads one row into `value`; the reason it cannot be used otherwise.
  static std::string ReadRow(sqlite3_stmt* rows, StoreValue& value) {
    int type = sqlite3_column_type(rows, 2);
    int64_t kind = sqlite3_column_int64(rows, 1);
    if (sqlite3_column_type(rows, 1) != SQLITE_INTEGER || kind < 0 || kind > 2) {
      const char* kindText = reinterpret_cast<const char*>(sqlite3_column_text(rows, 1));
      return fmt::format("unknown kind {}", kindText ? kindText : "null");
    }
    if (kind == static_cast<int>(StoreKind::Int)) {
      int64_t v = sqlite3_column_int64(rows, 2);
      if (type != SQLITE_INTEGER) return fmt::format("an int stored as {}", ColumnTypeName(type));
      if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        return "an int out of range";
      value = {StoreKind::Int, static_cast<int32_t>(v)};
    } else if (kind == static_cast<int>(StoreKind::Float)) {
      double v = sqlite3_column_double(rows, 2);
      if (type == SQLITE_NULL) {  // SQLite stores a NaN as NULL
        value = {StoreKind::Float, std::numeric_limits<float>::quiet_NaN()};
        return {};
      }
      if (type != SQLITE_FLOAT) return fmt::format("a float stored as {}", ColumnTypeName(type));
      if (std::isfinite(v) && std::fabs(v) > std::numeric_limits<float>::max()) return "a float out of range";
      value = {StoreKind::Float, static_cast<float>(v)};
    } else {
      const char* text = reinterpret_cast<const char*>(sqlite3_column_text(rows, 2));
      if (type != SQLITE_TEXT) return fmt::format("a string stored as {}", ColumnTypeName(type));
      value = {StoreKind::String, std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(rows, 2)))};
    }
    return {};
  }

  // Loads every readable row into `values`; rows of an unknown or mismatched kind are skipped.
  void Load(const std::string& path, std::map<std::string, StoreValue, std::less<>>& values) {
    sqlite3_stmt* rows = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, kind, value FROM prefs", -1, &rows, nullptr) != SQLITE_OK) {
      Log::Error("Saved progress: could not read \"{}\": {}", path, ErrorText(db));
      sqlite3_finalize(rows);
      return;
    }
    int rc;
    while ((rc = sqlite3_step(rows)) == SQLITE_ROW) {
      const char* keyText = reinterpret_cast<const char*>(sqlite3_column_text(rows, 0));
      std::string key(keyText ? keyText : "", static_cast<size_t>(sqlite3_column_bytes(rows, 0)));
      StoreValue value;
      if (std::string problem = ReadRow(rows, value); !problem.empty()) {
        Log::Warn("Saved progress: skipped \"{}\": {}", key, problem);
        continue;
      }
      values.insert_or_assign(std::move(key), std::move(value));
    }
    if (rc != SQLITE_DONE) Log::Error("Saved progress: could not read all of \"{}\": {}", path, ErrorText(db));
    sqlite3_finalize(rows);
  }

  // Writes the key's value (or its absence) to the file; false with the error text in `reason`.
  bool Persist(std::string_view key, const StoreValue* value) {
    sqlite3_stmt* st = value ? upsert : erase;
    sqlite3_bind_text(st, 1, KeyText(key), static_cast<int>(key.size()), SQLITE_STATIC);
    if (value) {
      sqlite3_bind_int(st, 2, static_cast<int>(value->kind));
      if (auto* i = std::get_if<int32_t>(&value->value)) {
        sqlite3_bind_int(st, 3, *i);
      } else if (auto* f = std::get_if<float>(&value->value)) {
        sqlite3_bind_double(st, 3, static_cast<double>(*f));
      } else {
        const std::string& text = std::get<std::string>(value->value);
        sqlite3_bind_text(st, 3, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
      }
    }
    bool ok = sqlite3_step(st) == SQLITE_DONE;
    if (!ok) reason = ErrorText(db);
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    return ok;
  }

  // Writes the changes in order in one transaction (a single change as one statement); false
  // with the error text in `reason` when the file refused one, and then none is kept.
  bool WriteThrough(const std::vector<const Change*>& changes) {
    const bool many = changes.size() > 1;
    bool ok = !many || Exec(db, "BEGIN IMMEDIATE");
    if (!ok) reason = ErrorText(db);
    for (const Change* c : changes) {
      if (!ok) break;
      ok = Persist(c->key, c->value ? &*c->value : nullptr);
    }
    if (many && ok && !Exec(db, "COMMIT")) {
      ok = false;
      reason = ErrorText(db);
    }
    if (many && !ok) Exec(db, "ROLLBACK");
    return ok;
  }

  // The books after a unit was committed (ok) or refused.
  void Account(const Unit& unit, bool ok) {
    if (ok) {
      for (const Change& c : unit.changes)
        if (auto it = unsaved.find(c.key); it != unsaved.end()) unsaved.erase(it);
      return;
    }
    failedWrites += static_cast<int>(unit.changes.size());
    for (const Change& c : unit.changes) unsaved.insert_or_assign(c.key, c.value);
    if (writesFailing) return;
    writesFailing = true;
    Log::Warn("Saved progress: could not write \"{}\": {}; values not written are kept in memory for this run",
              unit.changes.front().key, reason);
  }

  // Commits the units in order: all in one transaction, or, when that is refused, one by one so
  // that only what the file refuses is left out. True when every unit and every earlier failure
  // is in the file.
  bool CommitUnits(const std::vector<const Unit*>& units) {
    std::vector<const Change*> all;
    for (const Unit* u : units)
      for (const Change& c : u->changes) all.push_back(&c);
    bool anyOk = false;
    if (units.size() > 1 && WriteThrough(all)) {
      for (const Unit* u : units) Account(*u, true);
      anyOk = true;
    } else {
      for (const Unit* u : units) {
        std::vector<const Change*> one;
        for (const Change& c : u->changes) one.push_back(&c);
        const bool ok = WriteThrough(one);
        Account(*u, ok);
        anyOk = anyOk || ok;
      }
    }
    if (anyOk && !unsaved.empty()) {
      // Writing works again: what failed before goes now, together as it may belong together.
      std::vector<Change> retry;
      for (const auto& [key, value] : unsaved) retry.push_back({key, value});
      std::vector<const Change*> pointers;
      for (const Change& c : retry) pointers.push_back(&c);
      if (WriteThrough(pointers)) unsaved.clear();
    }
    if (anyOk && writesFailing && unsaved.empty()) {
      writesFailing = false;
      Log::Warn("Saved progress: writing works again");
    }
    return unsaved.empty() && !writesFailing;
  }

  void RunCheckpoint(const std::string& path) {
    // Only this connection writes, so nothing holds the locks a checkpoint needs but another
    // program reading the file; busy is tried again shortly and otherwise left to the next.
    std::string error;
    bool busy = false;
    for (int attempt = 0;; ++attempt) {
      error = Checkpoint(db);
      busy = !error.empty() && IsBusy(db);
      if (!busy || attempt == kBusyRetries) break;
      std::this_thread::sleep_for(kBusyRetryPause);
    }
    if (busy) Log::Info("Saved progress: checkpoint of \"{}\" postponed: {}", path, error);
    else if (!error.empty()) Log::Warn("Saved progress: checkpoint of \"{}\" failed: {}", path, error);
  }

  void Retire(Node* n) {
    n->retiredNext = retired.load(std::memory_order_relaxed);
    while (!retired.compare_exchange_weak(n->retiredNext, n, std::memory_order_release, std::memory_order_relaxed)) {}
  }

  // Frame thread.
  void FreeRetired() {
    Node* n = retired.exchange(nullptr, std::memory_order_acquire);
    while (n) {
      Node* next = n->retiredNext;
      delete n;
      n = next;
    }
  }

  // Writes and saves wait for the writer's next round, at most kCommitInterval away while writes
  // come (longer once it has been idle), so one commit takes many and the frame thread wakes the
  // writer only for a long queue; a wait (WaitForSave) wakes it at once.
  void RunWriter(std::string path) {
    std::unique_lock lock(mutex);
    int idleRounds = 0;
    for (;;) {
      wake.wait_for(lock, idleRounds >= kIdleRoundsBeforeSlowing ? kIdleInterval : kCommitInterval, [&] {
        return stopping || checkpointsDone < checkpointsRequested || flushesDone < flushesRequested ||
               queuedUnits >= kEagerQueue;
      });
      // Read before taking the queue: a save or wait asked for covers what was queued before it.
      const uint64_t checkpoints = checkpointsRequested;
      const uint64_t flushes = flushesRequested;
      const bool queued = head->next.load(std::memory_order_acquire) != nullptr;
      if (!queued && checkpoints == checkpointsDone && flushes == flushesDone) {
        if (stopping) break;
        ++idleRounds;
        continue;
      }
      idleRounds = 0;
      lock.unlock();
      std::vector<const Unit*> units;
      std::vector<Node*> done;
      uint64_t through = 0;
      while (Node* next = head->next.load(std::memory_order_acquire)) {
        units.push_back(&next->unit);
        through = next->through;
        done.push_back(head);
        head = next;
      }
      queuedUnits -= units.size();
      if (!units.empty() && CommitUnits(units)) {
        savedThrough = through;
        Log::Debug("Saved progress: saved through write {}", through);
      }
      // The last node taken stays as the list's head; its unit is not looked at again.
      for (Node* n : done) Retire(n);
      if (checkpoints > checkpointsDone) RunCheckpoint(path);
      lock.lock();
      if (!units.empty()) processedThrough = through;
      checkpointsDone = checkpoints;
      flushesDone = flushes;
      finished.notify_all();
    }
  }
};

KeyValueStore::KeyValueStore(std::string path, StoreOptions options)
    : path_(std::move(path)), impl_(std::make_unique<Impl>()) {
  Impl& s = *impl_;
  if (!s.OpenAny(path_)) return;
  for (const std::string& pragma : options.pragmas)
    if (!Exec(s.db, "PRAGMA " + pragma)) Log::Warn("Saved progress: PRAGMA {} failed: {}", pragma, ErrorText(s.db));
  s.Load(path_, values_);
  if (!s.canWrite) return;
  try {
    s.writer = std::thread([&s, path = path_] { s.RunWriter(path); });
  } catch (const std::system_error& e) {
    // Without the thread the values live in memory only, as on a read-only file.
    Log::Warn("Saved progress: could not start the writer thread: {}; values written this run will not be kept",
              e.what());
    s.canWrite = false;
  }
}

KeyValueStore::~KeyValueStore() = default;

KeyValueStore::Batch::Batch(KeyValueStore& store) : store_(store) { ++store_.batchDepth_; }

KeyValueStore::Batch::~Batch() {
  if (--store_.batchDepth_ > 0) return;
  std::vector<std::string> keys(store_.batchKeys_.begin(), store_.batchKeys_.end());
  store_.batchKeys_.clear();
  if (!keys.empty()) store_.Queue(keys);
  if (store_.saveAfterBatch_) {
    store_.saveAfterBatch_ = false;
    store_.Save();
  }
}

bool KeyValueStore::OnDisk() const { return impl_->db != nullptr; }

bool KeyValueStore::KeepsChanges() const { return impl_->canWrite; }

template <class T>
T KeyValueStore::Get(std::string_view key, StoreKind kind, T fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (it->second.kind != kind) {
    Log::Warn("Saved value \"{}\" is {} {}, read as {}; using the default", key, Article(it->second.kind),
              StoreKindName(it->second.kind), StoreKindName(kind));
    return fallback;
  }
  return std::get<T>(it->second.value);
}

int32_t KeyValueStore::GetInt(std::string_view key, int32_t fallback) const {
  return Get<int32_t>(key, StoreKind::Int, fallback);
}

float KeyValueStore::GetFloat(std::string_view key, float fallback) const {
  return Get<float>(key, StoreKind::Float, fallback);
}

std::string KeyValueStore::GetString(std::string_view key, std::string_view fallback) const {
  return Get<std::string>(key, StoreKind::String, std::string(fallback));
}

void KeyValueStore::SetInt(std::string_view key, int32_t value) { Write(key, {StoreKind::Int, value}); }
void KeyValueStore::SetFloat(std::string_view key, float value) { Write(key, {StoreKind::Float, value}); }
void KeyValueStore::SetString(std::string_view key, std::string_view value) {
  Write(key, {StoreKind::String, std::string(value)});
}

bool KeyValueStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void KeyValueStore::Write(std::string_view key, StoreValue value) {
  auto it = values_.find(key);
  if (it != values_.end()) it->second = std::move(value);
  else it = values_.emplace(std::string(key), std::move(value)).first;
  Changed(it->first);
}

void KeyValueStore::DeleteKey(std::string_view key) {
  if (auto it = values_.find(key); it != values_.end()) values_.erase(it);
  // Written even for a key absent from memory: a row skipped at load must go too.
  Changed(key);
}

void KeyValueStore::Changed(std::string_view key) {
  if (!impl_->canWrite) return;  // said once at open
  if (batchDepth_ > 0) {
    batchKeys_.emplace(key);
    return;
  }
  Queue({std::string(key)});
}

void KeyValueStore::Queue(const std::vector<std::string>& keys) {
  Impl& s = *impl_;
  s.FreeRetired();
  auto* node = new Impl::Node;
  node->unit.changes.reserve(keys.size());
  for (const std::string& key : keys) {
    auto it = values_.find(key);
    node->unit.changes.push_back({key, it != values_.end() ? std::optional<StoreValue>(it->second) : std::nullopt});
  }
  s.writeSerial += keys.size();
  node->through = s.writeSerial;
  s.tail->next.store(node, std::memory_order_release);
  s.tail = node;
  s.queuedThrough = s.writeSerial;
  // Otherwise the writer's next round takes it.
  if (++s.queuedUnits == kEagerQueue) s.wake.notify_one();
}

int KeyValueStore::FailedWrites() const { return impl_->failedWrites; }

uint64_t KeyValueStore::SavedThrough() const { return impl_->savedThrough; }

void KeyValueStore::Save() {
  Impl& s = *impl_;
  if (!s.db || !s.canWrite) return;
  if (batchDepth_ > 0) {
    saveAfterBatch_ = true;
    return;
  }
  // The writer's next round takes it, a few milliseconds away: waking it here would be a system
  // call, and the woken writer may take the frame thread's core for a while.
  ++s.checkpointsRequested;
}

void KeyValueStore::WaitForSave() {
  Impl& s = *impl_;
  if (!s.writer.joinable()) return;
  std::unique_lock lock(s.mutex);
  const uint64_t ticket = ++s.flushesRequested;
  s.wake.notify_one();
  s.finished.wait(lock, [&] { return s.flushesDone >= ticket; });
}

std::vector<std::pair<std::string, StoreValue>> KeyValueStore::All() const { return {values_.begin(), values_.end()}; }

std::optional<StoreValue> KeyValueStore::Find(std::string_view key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

}  // namespace rr
