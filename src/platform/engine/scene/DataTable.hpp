// The game's plain data tables (the control table, the synthesised clip table...): a JSON object
// holding one list, read from the assets with the loader's error form "file: /pointer: what".
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rr {

class World;

namespace DataTable {

// The text of the asset `file`; nothing, with "file: /: cannot read <what> in <assets folder>"
// reported as a data error, when it cannot be read.
std::optional<std::string> ReadAsset(World& world, const std::string& file, std::string_view what);

// `text` parsed as an object with a list under `key`; nothing, with one error added ("not valid
// JSON", or "expected a list of <what>" at /key), otherwise.
inline std::optional<nlohmann::json> ParseList(std::string_view text, const std::string& file, const std::string& key,
                                               std::string_view what, std::vector<std::string>& errors) {
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded()) {
    errors.push_back(file + ": /: not valid JSON");
    return std::nullopt;
  }
  if (!j.is_object() || !j.contains(key) || !j[key].is_array()) {
    errors.push_back(file + ": /" + key + ": expected a list of " + std::string(what));
    return std::nullopt;
  }
  return std::move(j[key]);
}

}  // namespace DataTable
}  // namespace rr
