// The saved progress store on SQLite.
//
// The frame thread owns one connection with two prepared statements (upsert and delete); every
// write is one autocommit statement, so it is durable in the WAL as soon as it returns. The
// in-memory map `values_` is the truth for reads; it takes the new value whatever the disk write's
// outcome, so a failed write loses the value only for the next run, never for this one.
//
// Opening tries, in order: read-write (SQLite falls back to read-only by itself when the file is
// write-protected), then an immutable read-only open for a store whose folder cannot hold the WAL
// index. A file that is not a store (not a database, failed quick_check, a prefs table of another
// shape) is left as it was found (no checkpoint on close) and renamed to "<path>.corrupt-<N>"
// together with its -wal/-shm/-journal, and a fresh store is made in its place. When nothing
// works the store runs from memory only.
//
// Save() wakes a worker thread with its own connection, started on the first Save(). It runs a
// PASSIVE checkpoint first, which copies the WAL into the main file without ever blocking our
// writes, then a TRUNCATE one that empties the WAL file; the TRUNCATE holds the write lock only for
// the few frames written in between. Automatic checkpoints are off because they run on the writing
// thread and stall a frame for milliseconds.
#include "platform/engine/scene/KeyValueStore.hpp"

#include <sqlite3.h>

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
  sqlite3* db = nullptr;
  sqlite3_stmt* upsert = nullptr;
  sqlite3_stmt* erase = nullptr;
  bool readOnly = false;

  // Checkpoint worker; `requested` and `completed` count Save() calls.
  std::mutex mutex;
  std::condition_variable wake;
  std::condition_variable finished;
  std::thread worker;
  uint64_t requested = 0;
  uint64_t completed = 0;
  bool stopping = false;

  ~Impl() {
    {
      std::lock_guard lock(mutex);
      stopping = true;
    }
    wake.notify_all();
    if (worker.joinable()) worker.join();
    Close();
  }

  void Close() {
    sqlite3_finalize(upsert);
    sqlite3_finalize(erase);
    upsert = erase = nullptr;
    // As the last connection, closing also checkpoints and removes the WAL.
    if (db && sqlite3_close(db) != SQLITE_OK) Log::Warn("Saved progress: could not close the store: {}", ErrorText(db));
    db = nullptr;
    readOnly = false;
  }

  void RunWorker(std::string path) {
    sqlite3* conn = nullptr;
    std::unique_lock lock(mutex);
    for (;;) {
      wake.wait(lock, [&] { return stopping || completed < requested; });
      if (completed == requested) break;  // stopping with nothing left to do
      uint64_t target = requested;
      lock.unlock();
      std::string error;
      bool busy = false;
      if (!conn) {
        // A connection knows the file is in WAL mode only after its first read; until then a
        // checkpoint does nothing and still reports success.
        bool ready = sqlite3_open_v2(path.c_str(), &conn, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
        if (ready) sqlite3_busy_timeout(conn, kBusyTimeoutMs);
        if (!ready || !Exec(conn, "SELECT count(*) FROM sqlite_master")) {
          error = ErrorText(conn);
          busy = IsBusy(conn);
          sqlite3_close(conn);
          conn = nullptr;
        }
      }
      // Busy only means another connection held a lock the checkpoint needs for a moment: the
      // values are safe in the WAL, so it is tried again shortly and otherwise left to the next.
      for (int attempt = 0; conn; ++attempt) {
        error = Checkpoint(conn);
        busy = !error.empty() && IsBusy(conn);
        if (!busy || attempt == kBusyRetries) break;
        std::this_thread::sleep_for(kBusyRetryPause);
      }
      if (busy)
        Log::Info("Saved progress: checkpoint of \"{}\" postponed: {}", path, error);
      else if (!error.empty())
        Log::Warn("Saved progress: checkpoint of \"{}\" failed: {}", path, error);
      lock.lock();
      completed = target;
      finished.notify_all();
    }
    lock.unlock();
    sqlite3_close(conn);
  }
};

KeyValueStore::KeyValueStore(std::string path, StoreOptions options)
    : path_(std::move(path)), impl_(std::make_unique<Impl>()) {
  Impl& s = *impl_;
  std::string reason;

  // Opens the file at path_ (immutable: the read-only fallback) and readies the table and statements.
  auto tryOpen = [&](bool immutable) -> OpenResult {
    s.Close();
    int flags = immutable ? SQLITE_OPEN_READONLY | SQLITE_OPEN_URI : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    std::string name = immutable ? FileUri(path_) : path_;
    if (sqlite3_open_v2(name.c_str(), &s.db, flags, nullptr) != SQLITE_OK) {
      reason = ErrorText(s.db);
      return OpenResult::Failed;
    }
    sqlite3_extended_result_codes(s.db, 1);
    sqlite3_busy_timeout(s.db, kBusyTimeoutMs);
    s.readOnly = sqlite3_db_readonly(s.db, "main") == 1;

    // Leaves a file we judge damaged as it is: no checkpoint from its WAL on close.
    auto corrupt = [&] {
      sqlite3_db_config(s.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
      return OpenResult::Corrupt;
    };

    // The first read tells a damaged file from one we merely cannot open.
    sqlite3_stmt* check = nullptr;
    int rc = sqlite3_prepare_v2(s.db, "PRAGMA quick_check", -1, &check, nullptr);
    std::string verdict;
    if (rc == SQLITE_OK) {
      rc = sqlite3_step(check);
      if (rc == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(check, 0);
        verdict = text ? reinterpret_cast<const char*>(text) : "";
        rc = SQLITE_OK;
      }
    }
    reason = ErrorText(s.db);
    sqlite3_finalize(check);
    if (rc != SQLITE_OK) {
      int primary = rc & 0xff;
      return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT ? corrupt() : OpenResult::Failed;
    }
    if (verdict != "ok") {
      for (char& c : verdict)
        if (c == '\n') c = ' ';
      reason = "integrity check: " + verdict;
      return corrupt();
    }

    // Preparing both statements checks the table's shape, including the key's uniqueness.
    auto prepare = [&] {
      int r = sqlite3_prepare_v2(s.db,
                                 "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
                                 "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                                 -1, &s.upsert, nullptr);
      if (r == SQLITE_OK) r = sqlite3_prepare_v2(s.db, "DELETE FROM prefs WHERE key = ?1", -1, &s.erase, nullptr);
      if (r != SQLITE_OK) reason = ErrorText(s.db);
      return r == SQLITE_OK;
    };
    sqlite3_stmt* table = nullptr;
    sqlite3_prepare_v2(s.db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'prefs'", -1, &table, nullptr);
    bool hasTable = sqlite3_step(table) == SQLITE_ROW;
    sqlite3_finalize(table);
    // The shape is checked before anything is changed, so a file that is not ours is moved aside untouched.
    if (hasTable && !prepare()) return corrupt();
    if (s.readOnly) {
      if (hasTable) return OpenResult::Ok;
      reason = "read-only and holds no saved values";
      return OpenResult::Failed;
    }
    Exec(s.db, "PRAGMA journal_mode=WAL");
    Exec(s.db, "PRAGMA synchronous=NORMAL");
    Exec(s.db, "PRAGMA wal_autocheckpoint=0");
    if (!hasTable) {
      if (!Exec(s.db, "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind INTEGER NOT NULL, value)")) {
        reason = ErrorText(s.db);
        return OpenResult::Failed;
      }
      if (!prepare()) return OpenResult::Failed;
    }
    return OpenResult::Ok;
  };

  // Renames the damaged file and its companions to the first free "<path>.corrupt-<N>".
  auto moveAside = [&]() -> std::optional<std::string> {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (int n = 1; n < 10000; ++n) {
      std::string base = fmt::format("{}.corrupt-{}", path_, n);
      bool taken = false;
      for (const char* suffix : kFileSuffixes) taken = taken || fs::symlink_status(base + suffix, ec).type() != fs::file_type::not_found;
      if (taken) continue;
      for (const char* suffix : kFileSuffixes) {
        std::string from = path_ + suffix;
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
  };

  OpenResult result = tryOpen(false);
  if (result == OpenResult::Failed && s.readOnly) {
    // A read-only file in a read-only folder: the WAL index cannot be created, so read the main
    // file as immutable. Nothing is written this run anyway.
    std::string first = reason;
    result = tryOpen(true);
    if (result != OpenResult::Ok) reason = first;
  }
  if (result == OpenResult::Corrupt) {
    std::string what = reason;
    s.Close();
    if (auto moved = moveAside()) {
      Log::Warn("Saved progress: \"{}\" was unreadable ({}); moved it to \"{}\" and started a fresh store", path_, what,
                *moved);
      result = tryOpen(false);
    } else {
      result = OpenResult::Failed;
    }
  }
  if (result != OpenResult::Ok) {
    Log::Error("Saved progress: could not open \"{}\" ({}); values are kept in memory only for this run", path_, reason);
    s.Close();
    return;
  }
  if (s.readOnly) Log::Warn("Saved progress: \"{}\" is read-only; values written this run will not be kept", path_);

  for (const std::string& pragma : options.pragmas)
    if (!Exec(s.db, "PRAGMA " + pragma)) Log::Warn("Saved progress: PRAGMA {} failed: {}", pragma, ErrorText(s.db));

  sqlite3_stmt* rows = nullptr;
  if (sqlite3_prepare_v2(s.db, "SELECT key, kind, value FROM prefs", -1, &rows, nullptr) != SQLITE_OK) {
    Log::Error("Saved progress: could not read \"{}\": {}", path_, ErrorText(s.db));
    sqlite3_finalize(rows);
    return;
  }
  int rc;
  while ((rc = sqlite3_step(rows)) == SQLITE_ROW) {
    const char* keyText = reinterpret_cast<const char*>(sqlite3_column_text(rows, 0));
    std::string key(keyText ? keyText : "", sqlite3_column_bytes(rows, 0));
    int type = sqlite3_column_type(rows, 2);
    int64_t kind = sqlite3_column_int64(rows, 1);
    StoreValue value;
    std::string problem;
    if (sqlite3_column_type(rows, 1) != SQLITE_INTEGER || kind < 0 || kind > 2) {
      const char* kindText = reinterpret_cast<const char*>(sqlite3_column_text(rows, 1));
      problem = fmt::format("unknown kind {}", kindText ? kindText : "null");
    } else if (kind == static_cast<int>(StoreKind::Int)) {
      int64_t v = sqlite3_column_int64(rows, 2);
      if (type != SQLITE_INTEGER || v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        problem = type == SQLITE_INTEGER ? "an int out of range" : fmt::format("an int stored as {}", ColumnTypeName(type));
      else
        value = {StoreKind::Int, static_cast<int32_t>(v)};
    } else if (kind == static_cast<int>(StoreKind::Float)) {
      double v = sqlite3_column_double(rows, 2);
      if (type == SQLITE_NULL)  // SQLite stores a NaN as NULL
        value = {StoreKind::Float, std::numeric_limits<float>::quiet_NaN()};
      else if (type != SQLITE_FLOAT)
        problem = fmt::format("a float stored as {}", ColumnTypeName(type));
      else if (std::isfinite(v) && std::fabs(v) > std::numeric_limits<float>::max())
        problem = "a float out of range";
      else
        value = {StoreKind::Float, static_cast<float>(v)};
    } else {
      const char* text = reinterpret_cast<const char*>(sqlite3_column_text(rows, 2));
      if (type != SQLITE_TEXT)
        problem = fmt::format("a string stored as {}", ColumnTypeName(type));
      else
        value = {StoreKind::String, std::string(text ? text : "", sqlite3_column_bytes(rows, 2))};
    }
    if (!problem.empty()) {
      Log::Warn("Saved progress: skipped \"{}\": {}", key, problem);
      continue;
    }
    values_.insert_or_assign(std::move(key), std::move(value));
  }
  if (rc != SQLITE_DONE) Log::Error("Saved progress: could not read all of \"{}\": {}", path_, ErrorText(s.db));
  sqlite3_finalize(rows);
}

KeyValueStore::~KeyValueStore() = default;

bool KeyValueStore::OnDisk() const { return impl_->db != nullptr; }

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
  Impl& s = *impl_;
  if (s.upsert) {
    sqlite3_stmt* st = s.upsert;
    sqlite3_bind_text(st, 1, KeyText(key), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(st, 2, static_cast<int>(value.kind));
    if (auto* i = std::get_if<int32_t>(&value.value)) {
      sqlite3_bind_int(st, 3, *i);
    } else if (auto* f = std::get_if<float>(&value.value)) {
      sqlite3_bind_double(st, 3, static_cast<double>(*f));
    } else {
      const std::string& text = std::get<std::string>(value.value);
      sqlite3_bind_text(st, 3, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    }
    if (sqlite3_step(st) != SQLITE_DONE) {
      ++failedWrites_;
      Log::Error("Saved progress: could not write \"{}\": {}", key, ErrorText(s.db));
    }
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
  }
  auto it = values_.find(key);
  if (it != values_.end())
    it->second = std::move(value);
  else
    values_.emplace(std::string(key), std::move(value));
}

void KeyValueStore::DeleteKey(std::string_view key) {
  Impl& s = *impl_;
  if (auto it = values_.find(key); it != values_.end()) values_.erase(it);
  if (!s.erase) return;
  // Runs even for a key absent from memory: a row skipped at load must go too.
  sqlite3_bind_text(s.erase, 1, KeyText(key), static_cast<int>(key.size()), SQLITE_STATIC);
  if (sqlite3_step(s.erase) != SQLITE_DONE) {
    ++failedWrites_;
    Log::Error("Saved progress: could not delete \"{}\": {}", key, ErrorText(s.db));
  }
  sqlite3_reset(s.erase);
  sqlite3_clear_bindings(s.erase);
}

void KeyValueStore::Save() {
  Impl& s = *impl_;
  if (!s.db || s.readOnly) return;
  std::lock_guard lock(s.mutex);
  if (!s.worker.joinable()) {
    try {
      s.worker = std::thread([&s, path = path_] { s.RunWorker(path); });
    } catch (const std::system_error& e) {
      Log::Warn("Saved progress: could not start the checkpoint thread: {}", e.what());
      return;
    }
  }
  ++s.requested;
  s.wake.notify_one();
}

void KeyValueStore::WaitForSave() {
  Impl& s = *impl_;
  std::unique_lock lock(s.mutex);
  s.finished.wait(lock, [&] { return s.completed == s.requested; });
}

std::vector<std::pair<std::string, StoreValue>> KeyValueStore::All() const {
  return {values_.begin(), values_.end()};
}

std::optional<StoreValue> KeyValueStore::Find(std::string_view key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

}  // namespace rr
