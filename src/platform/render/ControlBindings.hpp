// The desktop control table: which keys and game-controller buttons count as each control
// action. The table itself is the game's data, read from a file in the assets folder:
// { "controls": [ { "action": ..., "keys": [...], "pad": [...], "description": ... } ] }.
// A control serves one action only. Every error is reported as "file: /json/pointer: what is
// wrong" and a broken table binds nothing. A table that loads becomes the defaults of the
// world's ControlTable, under the player's own changes.
#pragma once

#include "platform/engine/scene/ControlTable.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace rr {

class InputState;
class World;

class ControlBindings {
 public:
  // Reads a table's text; false (and `errors`) when anything in it is wrong.
  static bool Parse(std::string_view text, const std::string& file, std::vector<ControlBinding>& table,
                    std::vector<std::string>& errors);
  // Reads the table at `file` (relative to the world's assets folder), makes it the world's
  // ControlTable's defaults and binds it into the world's input. On a missing or broken table the errors go to the world's data errors.
  static bool Load(World& world, const std::string& file);
  // Binds every key and pad control of the table to its action.
  static void Apply(const std::vector<ControlBinding>& table, InputState& input);
  // The table as Markdown rows (| action | keys | controller | what it does |).
  static std::string MarkdownTable(const std::vector<ControlBinding>& table);
};

}  // namespace rr
