/*
 * Reads a control table from JSON, gathers what is wrong with it, and turns a good one into input
 * bindings or a Markdown table. Parse goes on past a bad entry, so one run can report errors from
 * several, and it hands over the table only when it added no error. Load puts asset reading in
 * front of Parse and gives the result to the world's ControlTable. Apply and MarkdownTable take a
 * finished table and check nothing themselves.
 */
#include "platform/render/ControlBindings.hpp"

#include "platform/engine/core/InputState.hpp"
#include "platform/engine/core/World.hpp"
#include "platform/engine/scene/AssetCache.hpp"
#include "platform/engine/scene/DataTable.hpp"

#include <nlohmann/json.hpp>

#include <map>
#include <set>

namespace rr {

namespace {

using json = nlohmann::json;

// A list of control names; `owner` finds a control that already serves another action.
void ReadControls(const json& j, const std::string& where, const std::string& action, std::vector<std::string>& out,
                  std::map<std::string, std::string>& owner, std::vector<std::string>& errors) {
  // On a wrong type `out` stays empty, but the error recorded here is enough to make Parse refuse
  // the table.
  if (!j.is_array()) {
    errors.push_back(where + ": expected a list of control names");
    return;
  }
  for (size_t i = 0; i < j.size(); ++i) {
    const std::string at = where + "/" + std::to_string(i);
    if (!j[i].is_string() || j[i].get<std::string>().empty()) {
      errors.push_back(at + ": expected a control name");
      continue;
    }
    const std::string name = j[i].get<std::string>();
    // emplace keeps the first owner, so on a clash `it->second` names the action that claimed the
    // control earlier. Listing a control twice under one action counts as a clash too.
    auto [it, fresh] = owner.emplace(name, action);
    if (!fresh) errors.push_back(at + ": \"" + name + "\" already serves \"" + it->second + "\"");
    out.push_back(name);
  }
}

}  // namespace

bool ControlBindings::Parse(std::string_view text, const std::string& file, std::vector<ControlBinding>& table,
                            std::vector<std::string>& errors) {
  // The caller's list may already hold errors, so success is judged by whether it grew, not by
  // whether it is empty.
  const size_t before = errors.size();
  const std::optional<json> read = DataTable::ParseList(text, file, "controls", "controls", errors);
  if (!read) return false;
  static const std::set<std::string> fields = {"action", "keys", "pad", "description"};
  std::vector<ControlBinding> out;
  // Shared by all entries and by both `keys` and `pad`, so a name used as a key in one entry and
  // as a pad control in another is caught.
  std::map<std::string, std::string> owner;
  std::set<std::string> actions;
  const json& list = *read;
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string where = file + ": /controls/" + std::to_string(i);
    const json& e = list[i];
    if (!e.is_object()) {
      errors.push_back(where + ": expected { \"action\": ..., \"keys\": [...], \"pad\": [...] }");
      continue;
    }
    // A misspelt field such as "key" is reported here instead of being silently ignored.
    for (const auto& [key, value] : e.items())
      if (!fields.count(key)) errors.push_back(where + "/" + key + ": unknown field");
    ControlBinding b;
    // The name is stored and checked for duplicates in the same condition. An entry without a good
    // name is still read on, so its other errors show up in the same run.
    if (!e.contains("action") || !e["action"].is_string() || e["action"].get<std::string>().empty())
      errors.push_back(where + "/action: expected the action's name");
    else if (b.action = e["action"].get<std::string>(); !actions.insert(b.action).second)
      errors.push_back(where + "/action: \"" + b.action + "\" is in the table twice");
    if (e.contains("keys")) ReadControls(e["keys"], where + "/keys", b.action, b.keys, owner, errors);
    if (e.contains("pad")) ReadControls(e["pad"], where + "/pad", b.action, b.pad, owner, errors);
    // Only the absence of both fields is an error: an entry with "keys": [] passes and leaves its
    // action without a control.
    if (b.keys.empty() && b.pad.empty() && !e.contains("keys") && !e.contains("pad"))
      errors.push_back(where + ": expected \"keys\" or \"pad\"");
    if (e.contains("description")) {
      if (!e["description"].is_string()) errors.push_back(where + "/description: expected text");
      else b.description = e["description"].get<std::string>();
    }
    out.push_back(std::move(b));
  }
  // `table` is assigned only after this check, so a failed parse leaves the caller's table as it
  // was.
  if (errors.size() != before) return false;
  table = std::move(out);
  return true;
}

// The defaults are replaced only at the end; when reading or parsing fails, the ControlTable is
// not touched.
bool ControlBindings::Load(World& world, const std::string& file) {
  const std::optional<std::string> text = DataTable::ReadAsset(world, file, "the control table");
  if (!text) return false;
  std::vector<ControlBinding> table;
  std::vector<std::string> errors;
  if (!Parse(*text, file, table, errors)) {
    world.ReportDataErrors(errors);
    return false;
  }
  ControlTable::Of(world).SetDefaults(std::move(table));
  return true;
}

// Keys and pad controls go through the same Bind and differ only by name, which is why Parse lets
// a name serve just one action across both lists.
void ControlBindings::Apply(const std::vector<ControlBinding>& table, InputState& input) {
  for (const ControlBinding& b : table) {
    for (const std::string& k : b.keys) input.Bind(k, b.action);
    for (const std::string& p : b.pad) input.Bind(p, b.action);
  }
}

std::string ControlBindings::MarkdownTable(const std::vector<ControlBinding>& table) {
  // Puts a comma only between names: two names give "A, B", and an empty list gives an empty cell.
  auto join = [](const std::vector<std::string>& v) {
    std::string s;
    for (const auto& x : v) s += (s.empty() ? "" : ", ") + x;
    return s;
  };
  std::string out = "| Action | Keys | Controller | What it does |\n|---|---|---|---|\n";
  for (const ControlBinding& b : table)
    out += "| " + b.action + " | " + join(b.keys) + " | " + join(b.pad) + " | " + b.description + " |\n";
  return out;
}

}  // namespace rr
