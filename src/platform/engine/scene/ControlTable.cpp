/*
 * Keeps two tables, the defaults and the one in force, and stores the difference between them as
 * the player's file. SetDefaults comes first, then LoadPlayerFile, which runs Parse over the
 * defaults. After that Rebind and ResetToDefaults change the table in force, bind it through Apply
 * and store it through Save. A Rebind before LoadPlayerFile would save over the player's earlier
 * changes. Parse and Format are static and work on their arguments alone.
 */
#include "platform/engine/scene/ControlTable.hpp"

#include "platform/engine/core/InputState.hpp"
#include "platform/engine/core/Log.hpp"
#include "platform/engine/scene/AtomicFile.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace rr {

namespace {

bool IsPadControl(std::string_view c) { return c.starts_with("Pad"); }

std::vector<std::string>& ListOf(ControlBinding& b, ControlList list) { return list == ControlList::Keys ? b.keys : b.pad; }
const std::vector<std::string>& ListOf(const ControlBinding& b, ControlList list) {
  return list == ControlList::Keys ? b.keys : b.pad;
}

std::vector<std::string> Words(std::string_view line) {
  std::vector<std::string> out;
  std::istringstream in{std::string(line)};
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

}  // namespace

ControlTable& ControlTable::Of(World& world) {
  if (auto* s = world.GetSystem<ControlTable>()) return *s;
  // The constructor is private, which rules out make_unique. The reference is taken before the
  // move and stays good, since moving the pointer does not move the object.
  auto s = std::unique_ptr<ControlTable>(new ControlTable(world));
  ControlTable& ref = *s;
  world.AddSystem(std::move(s));
  return ref;
}

// Unlike Of, this creates nothing: it gives null without a current world or when that world has no
// table.
ControlTable* ControlTable::Current() {
  World* world = World::CurrentOrNull();
  return world ? world->GetSystem<ControlTable>() : nullptr;
}

// Drops any changes in force without touching the player's file; LoadPlayerFile brings them back.
void ControlTable::SetDefaults(std::vector<ControlBinding> table) {
  defaults_ = std::move(table);
  table_ = defaults_;
  Apply(world_.Input());
}

const ControlBinding* ControlTable::Find(std::string_view action) const {
  for (const ControlBinding& b : table_)
    if (b.action == action) return &b;
  return nullptr;
}

void ControlTable::Parse(std::string_view text, const std::string& file, const std::vector<ControlBinding>& defaults,
                         const std::function<bool(std::string_view)>& isControl, std::vector<ControlBinding>& out,
                         std::vector<std::string>& errors) {
  // Starting from the defaults gives each action a fixed index, which listLine uses as its key.
  out = defaults;
  auto index = [&](const std::string& action) -> int {
    for (size_t i = 0; i < out.size(); ++i)
      if (out[i].action == action) return int(i);
    return -1;
  };
  struct Given {
    int line;
    std::string action;
  };
  std::map<std::pair<int, ControlList>, int> listLine;  // (action, list) -> the line that gave it
  std::map<std::string, Given> owner;                   // control -> the line that gave it
  std::istringstream in{std::string(text)};
  int lineNo = 0;
  for (std::string line; std::getline(in, line);) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::vector<std::string> w = Words(line);
    // A # counts as a comment just at the start of the first word; later in a line it is read as
    // part of a control's name.
    if (w.empty() || w[0].starts_with("#")) continue;
    auto fail = [&](const std::string& why) {
      errors.push_back(file + ":" + std::to_string(lineNo) + ": " + why + "; line skipped");
    };
    const int a = index(w[0]);
    if (a < 0) {
      fail("unknown action \"" + w[0] + "\"");
      continue;
    }
    if (w.size() < 2 || (w[1] != "keys" && w[1] != "pad")) {
      fail("expected \"keys\" or \"pad\" after the action");
      continue;
    }
    const ControlList list = w[1] == "keys" ? ControlList::Keys : ControlList::Pad;
    // The first accepted line for a list wins. A rejected line is not recorded, so a later correct
    // line for the same list still counts.
    if (auto it = listLine.find({a, list}); it != listLine.end()) {
      fail(w[0] + " " + w[1] + " is given on line " + std::to_string(it->second) + " already");
      continue;
    }
    std::string why;
    std::set<std::string> seen;
    // Stops at the first problem, so a line yields at most one error. Nothing is stored until
    // every control has passed.
    for (size_t i = 2; i < w.size() && why.empty(); ++i) {
      const std::string& c = w[i];
      if (isControl && !isControl(c)) why = "unknown control \"" + c + "\"";
      else if (IsPadControl(c) != (list == ControlList::Pad))
        why = "\"" + c + "\" is " + (IsPadControl(c) ? "a controller control, not a key" : "not a controller control");
      else if (!seen.insert(c).second) why = "\"" + c + "\" is given twice";
      else if (auto o = owner.find(c); o != owner.end())
        why = "\"" + c + "\" serves " + o->second.action + " on line " + std::to_string(o->second.line);
    }
    if (!why.empty()) {
      fail(why);
      continue;
    }
    // The whole line is accepted here at once; a skipped line therefore claims no controls and
    // changes no list.
    listLine[{a, list}] = lineNo;
    for (const std::string& c : seen) owner[c] = {lineNo, w[0]};
    ListOf(out[size_t(a)], list).assign(w.begin() + 2, w.end());
  }
  // Lists the file left as they were give up the controls its lines took for other actions.
  for (size_t a = 0; a < out.size(); ++a)
    for (ControlList list : {ControlList::Keys, ControlList::Pad}) {
      // Lists given by lines cannot clash, as the owner check above saw to that, so just the
      // others are trimmed. With defaults "throttle keys W" and "brake keys S", a file holding
      // "throttle keys S" leaves brake's keys empty.
      if (listLine.count({int(a), list})) continue;
      std::erase_if(ListOf(out[a], list), [&](const std::string& c) { return owner.count(c) > 0; });
    }
}

std::string ControlTable::Format(const std::vector<ControlBinding>& defaults, const std::vector<ControlBinding>& table) {
  std::string body;
  for (const ControlBinding& b : table) {
    const ControlBinding* d = nullptr;
    for (const ControlBinding& x : defaults)
      if (x.action == b.action) d = &x;
    for (ControlList list : {ControlList::Keys, ControlList::Pad}) {
      // Order counts in this comparison: "I Up" and "Up I" differ, because a control's place is
      // its slot.
      if (d && ListOf(*d, list) == ListOf(b, list)) continue;
      // An emptied list still gets its line, such as "nos pad", which Parse reads back as an empty
      // list instead of the default one.
      body += b.action + (list == ControlList::Keys ? " keys" : " pad");
      for (const std::string& c : ListOf(b, list)) body += " " + c;
      body += "\n";
    }
  }
  if (body.empty()) return {};
  return "# Rig Run's controls that differ from the game's table: ACTION keys|pad CONTROL...\n" + body;
}

std::string ControlTable::FilePath() const {
  if (world_.DataDir().empty()) return {};
  return (std::filesystem::path(world_.DataDir()) / kFileName).string();
}

void ControlTable::LoadPlayerFile() {
  // Starts over from the defaults, so they apply when there is no file, and a second load does not
  // build on the first.
  table_ = defaults_;
  const std::string path = FilePath();
  std::error_code ec;
  if (!path.empty() && std::filesystem::exists(path, ec)) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in && !in.eof()) {
      Log::Warn("Controls: " + path + " cannot be read; the game's controls apply");
    } else {
      std::vector<std::string> errors;
      Parse(text.str(), path, defaults_, isControl, table_, errors);
      for (const std::string& e : errors) Log::Warn("Controls: " + e);
      Log::Info("Controls: read " + path);
    }
  }
  Apply(world_.Input());
}

// Example: throttle has keys W and Up, brake has S. Putting Up in brake's slot 0 gives throttle W
// and S, and brake Up, with otherAction "throttle" and otherGot "S". Putting it in brake's slot 1,
// which is empty, leaves throttle W alone and gives brake S and Up.
ControlTable::Change ControlTable::Rebind(std::string_view action, ControlList list, int slot,
                                          const std::string& control) {
  Change change;
  auto it = std::find_if(table_.begin(), table_.end(), [&](const ControlBinding& b) { return b.action == action; });
  if (it == table_.end() || slot < 0 || slot >= kSlots || control.empty()) return change;
  if (IsPadControl(control) != (list == ControlList::Pad)) return change;
  std::vector<std::string>& mine = ListOf(*it, list);
  // Copied, not referenced, because the slot is overwritten below while the old control is still
  // needed.
  const std::string old = slot < int(mine.size()) ? mine[size_t(slot)] : std::string();
  if (old == control) {
    change.done = true;
    return change;
  }
  // Whoever has the control now takes this slot's old one in its place.
  for (ControlBinding& other : table_) {
    for (ControlList l : {ControlList::Keys, ControlList::Pad}) {
      std::vector<std::string>& theirs = ListOf(other, l);
      auto at = std::find(theirs.begin(), theirs.end(), control);
      // The action's own list is left to the swap below, so a move within it reports no other
      // action.
      if (at == theirs.end() || (&other == &*it && l == list)) continue;
      change.otherAction = other.action;
      // The old control is handed over only to a list of its own kind, which keeps pad controls
      // out of keys lists and the reverse.
      if (!old.empty() && IsPadControl(old) == (l == ControlList::Pad)) {
        *at = old;
        change.otherGot = old;
      } else {
        theirs.erase(at);
      }
    }
  }
  // Within the action's own list the two slots swap.
  if (auto at = std::find(mine.begin(), mine.end(), control); at != mine.end()) {
    if (old.empty()) mine.erase(at);
    else *at = old;
  }
  // A slot past the end appends, so slot 1 of an empty list fills slot 0 and leaves no gap.
  if (slot < int(mine.size())) mine[size_t(slot)] = control;
  else mine.push_back(control);
  change.done = true;
  Apply(world_.Input());
  Save();
  return change;
}

void ControlTable::ResetToDefaults() {
  table_ = defaults_;
  Apply(world_.Input());
  Save();
}

// Uses the same text as Save, so it is true exactly when Save would remove the file.
bool ControlTable::IsDefault() const { return Format(defaults_, table_).empty(); }

bool ControlTable::Save() {
  const std::string path = FilePath();
  if (path.empty()) return false;
  const std::string text = Format(defaults_, table_);
  std::error_code ec;
  if (text.empty()) {
    // Removing a file that does not exist sets no error, so saving an unchanged table succeeds
    // with or without a file.
    std::filesystem::remove(path, ec);
    if (ec) Log::Warn("Controls: " + path + " cannot be removed: " + ec.message());
    return !ec;
  }
  // Replaced whole (see AtomicFile): a crash at any point leaves one of the two complete.
  std::string why;
  if (!AtomicFile::Write(path, text, why)) {
    Log::Warn("Controls: " + path + " cannot be written; this run's changes will not be kept");
    return false;
  }
  return true;
}

void ControlTable::Apply(InputState& input) const {
  // Clearing first matters: a control taken from an action would otherwise go on triggering it.
  input.ClearBindings();
  for (const ControlBinding& b : table_) {
    for (const std::string& k : b.keys) input.Bind(k, b.action);
    for (const std::string& p : b.pad) input.Bind(p, b.action);
  }
}

}  // namespace rr
