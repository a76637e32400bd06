// The persistent key-value store behind the game's saved progress.
//
// One SQLite file, one table (key TEXT PRIMARY KEY, kind, value), WAL journal. Reads are served
// from an in-memory copy loaded at open, so a read right after a write sees the new value and
// costs no I/O. A write changes the copy at once and is handed to one writer thread, which
// commits the writes in order, a few at a time, and runs the checkpoints: the frame thread never
// waits on the file's lock and never syncs. Once the writer has committed a write it logs
// "Saved progress: saved through write N" (debug level) and SavedThrough() reaches N: from then
// on the value survives a crash of the process without an explicit Save(). Save() asks the
// writer to checkpoint the WAL into the main file; automatic checkpoints are off.
//
// The file carries our application id and layout version in its header. Writes inside a Batch
// reach the file together, in one transaction.
//
// Faults never stop the game: a file that is not a readable store of ours (damaged, or a
// database of another program) is moved aside (a log line names where) and a fresh store
// starts. A file that can be read but not written (read-only file or folder, no room for the
// WAL index) is loaded, and one line says that this run's changes will not be kept. Failing
// writes (disk full) log one warning when they start and one when writing works again; the
// values stay in memory for the run, and what failed is written again once writing works.
// Reading a key as the wrong kind returns the caller's default with one warning.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace rr {

enum class StoreKind { Int = 0, Float = 1, String = 2 };

const char* StoreKindName(StoreKind kind);  // "int", "float", "string"
std::optional<StoreKind> ParseStoreKind(std::string_view name);

struct StoreValue {
  StoreKind kind = StoreKind::Int;
  std::variant<int32_t, float, std::string> value;
  // The value as text: decimal for int, shortest round-trip for float, the text itself.
  std::string ToText() const;
};

struct StoreOptions {
  // Extra pragmas run after open (tests use "max_page_count" to simulate a full disk).
  std::vector<std::string> pragmas;
};

class KeyValueStore {
 public:
  // Opens or creates the store file. Never fails: on any fault it falls back as described above
  // and, if even a fresh file cannot be made, keeps the values in memory only.
  explicit KeyValueStore(std::string path, StoreOptions options = {});
  ~KeyValueStore();
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  int32_t GetInt(std::string_view key, int32_t fallback = 0) const;
  float GetFloat(std::string_view key, float fallback = 0) const;
  std::string GetString(std::string_view key, std::string_view fallback = {}) const;
  void SetInt(std::string_view key, int32_t value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);
  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  // Asks the writer to commit everything written so far and fold it into the main file; returns
  // at once.
  void Save();

  // While a Batch lives, writes are seen by reads at once and reach the file together in one
  // transaction when the outermost batch ends: all of them, or none if the file refuses one.
  class Batch {
   public:
    explicit Batch(KeyValueStore& store);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    KeyValueStore& store_;
  };
  // Waits until the writer has dealt with every write so far and every requested checkpoint
  // (tests, shutdown).
  void WaitForSave();
  // The writes so far are counted from 1; every write up to this one is in the file (0: none yet).
  uint64_t SavedThrough() const;

  // Every key with its value, sorted by key.
  std::vector<std::pair<std::string, StoreValue>> All() const;
  std::optional<StoreValue> Find(std::string_view key) const;

  const std::string& Path() const { return path_; }
  // False when the store could not be opened on disk and lives in memory only.
  bool OnDisk() const;
  // False when this run's writes do not reach the file (read-only or in memory only).
  bool KeepsChanges() const;
  // Number of writes the file refused since open (for tests and the inspector); a run that
  // cannot write at all tries none.
  // Counted by the writer: read it after WaitForSave().
  int FailedWrites() const;

 private:
  struct Impl;
  void Write(std::string_view key, StoreValue value);
  // A key's value changed in memory: hand it to the writer now, or at the end of the batch.
  void Changed(std::string_view key);
  // Hands the keys' values (or absence) to the writer, to reach the file together.
  void Queue(const std::vector<std::string>& keys);
  template <class T>
  T Get(std::string_view key, StoreKind kind, T fallback) const;

  std::string path_;
  std::unique_ptr<Impl> impl_;
  std::map<std::string, StoreValue, std::less<>> values_;
  int batchDepth_ = 0;
  std::set<std::string, std::less<>> batchKeys_;
  bool saveAfterBatch_ = false;
};

}  // namespace rr
