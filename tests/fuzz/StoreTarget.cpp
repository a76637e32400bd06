// The saved store on an arbitrary file: the bytes are written as prefs.db in an empty folder and
// the store opened on it. Opening never fails (a file that is not a store is moved aside), every
// value it read can be read back, new values are kept, and what the store held when it closed is
// what it reads when opened again.
#include "FuzzTargets.hpp"

#include "platform/engine/core/Log.hpp"
#include "platform/engine/scene/KeyValueStore.hpp"

#include <fstream>
#include <string>
#include <vector>

namespace rr::fuzz {

namespace {

// Every value as "key kind text", in key order.
std::vector<std::string> Contents(const KeyValueStore& store) {
  std::vector<std::string> out;
  for (const auto& [key, value] : store.All())
    out.push_back(key + " " + StoreKindName(value.kind) + " " + value.ToText());
  return out;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += (out.empty() ? "" : "; ") + line;
  return out;
}

}  // namespace

void StoreInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    Log::SetStderr(false);
    return true;
  }();
  (void)quiet;
  const std::string path = (FreshFolder("store") / "prefs.db").string();
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

  std::vector<std::string> closed;
  bool kept = false;
  {
    KeyValueStore store(path);
    for (const auto& [key, value] : store.All()) {
      const std::optional<StoreValue> found = store.Find(key);
      if (!found || found->kind != value.kind || found->ToText() != value.ToText())
        Fail("a value read at open cannot be found: " + key);
      if (value.kind == StoreKind::String && store.GetString(key) != std::get<std::string>(value.value))
        Fail("a string read at open reads back differently: " + key);
    }
    store.SetInt("fuzz.int", 7);
    store.SetFloat("fuzz.float", 0.5f);
    store.SetString("fuzz.string", "seven");
    if (store.GetInt("fuzz.int") != 7 || store.GetFloat("fuzz.float") != 0.5f ||
        store.GetString("fuzz.string") != "seven")
      Fail("a value just written reads back differently");
    store.Save();
    store.WaitForSave();
    closed = Contents(store);
    kept = store.OnDisk() && store.FailedWrites() == 0;
  }
  if (!kept) return;
  KeyValueStore again(path);
  const std::vector<std::string> reopened = Contents(again);
  if (reopened != closed)
    Fail("the store opened again holds other values than it held when it closed: [" + Joined(closed) + "] then [" +
         Joined(reopened) + "]");
}

}  // namespace rr::fuzz
