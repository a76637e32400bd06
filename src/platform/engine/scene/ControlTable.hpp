// The controls in force: the game's control table (its defaults) with the player's own changes
// over it, kept in a line-based text file in the data folder ("bindings.txt"):
//
//   # comments and blank lines are skipped
//   throttle keys I Up
//   nos pad PadY PadRightStick
//
// Each line gives an action of the table, then "keys" (keyboard and mouse controls) or "pad"
// (game-controller buttons, triggers and stick directions), then that list's controls in order
// (none: the list is empty). A line replaces that list of the table; lists the file leaves out
// keep the table's, less any control a line gave to another action. A wrong line (an unknown
// action, list or control, a pad control in a keys list or the reverse, a control given twice,
// a list given twice) is logged as "file:line: what is wrong" and skipped; the rest is kept.
// The file holds only the lists that differ from the table and is written atomically (a temporary
// file renamed over it), so a crash while saving leaves the old file whole; with no changes
// there is no file.
//
// Rebinding puts a control in one slot of an action's list; a control that serves another
// action changes places with the slot's old one (or leaves that action without it when the
// slot was empty), so no control ever serves two actions.
#pragma once

#include "platform/engine/core/World.hpp"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rr {

class InputState;

struct ControlBinding {
  std::string action;
  std::vector<std::string> keys;  // keyboard and mouse controls
  std::vector<std::string> pad;   // game-controller controls
  std::string description;        // for the README and the inspector
};

enum class ControlList { Keys, Pad };

class ControlTable : public WorldSystem {
 public:
  static constexpr const char* kFileName = "bindings.txt";
  // Slots a list offers for rebinding.
  static constexpr int kSlots = 2;

  static ControlTable& Of(World& world);
  static ControlTable* Current();

  // Names the device knows as controls (all names when unset).
  std::function<bool(std::string_view)> isControl;

  // The game's table: the defaults, and the table in force until the player's file is read.
  void SetDefaults(std::vector<ControlBinding> table);
  const std::vector<ControlBinding>& Defaults() const { return defaults_; }
  const std::vector<ControlBinding>& Table() const { return table_; }
  const ControlBinding* Find(std::string_view action) const;

  // The player's file in the data folder, over the defaults; the result is bound into the input.
  void LoadPlayerFile();
  // The file's text over `defaults`: the table in `out` and one error per skipped line.
  static void Parse(std::string_view text, const std::string& file, const std::vector<ControlBinding>& defaults,
                    const std::function<bool(std::string_view)>& isControl, std::vector<ControlBinding>& out,
                    std::vector<std::string>& errors);
  // The file's text for `table`: the lists that differ from `defaults`; empty when none does.
  static std::string Format(const std::vector<ControlBinding>& defaults, const std::vector<ControlBinding>& table);

  struct Change {
    bool done = false;
    std::string otherAction;    // the action the control came from, when it served one
    std::string otherGot;       // what that action got in its place (empty: nothing)
  };
  // Puts `control` in slot `slot` of the action's list (appended when the list is shorter),
  // binds the table and saves the file.
  Change Rebind(std::string_view action, ControlList list, int slot, const std::string& control);
  // The game's table again; the player's file is removed.
  void ResetToDefaults();
  bool IsDefault() const;

  // Where the player's file lives (empty before a data folder is known).
  std::string FilePath() const;
  // Binds the table into the world's input (replacing every binding).
  void Apply(InputState& input) const;

 private:
  explicit ControlTable(World& world) : world_(world) {}
  bool Save();
  World& world_;
  std::vector<ControlBinding> defaults_, table_;
};

}  // namespace rr
