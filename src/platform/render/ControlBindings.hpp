// The one table of desktop controls: which keys and game-controller buttons count as each of
// the game's control actions. The README's controls table is this table.
//
// Two complete sets for driving, because cheap keyboards drop some arrow-plus-letter chords:
// W A S D with the keys around them (Space, Left Shift, E, Q, R) and the arrows with the keys
// near them (Right Ctrl, Right Shift, Enter on the keypad, Delete...). "back" (Esc) is the
// back / pause control the game's menus and pause panels listen for.
#pragma once

#include <string>
#include <vector>

namespace rr {

class InputState;

struct ControlBinding {
  std::string action;
  std::vector<std::string> keys;     // keyboard and mouse controls
  std::vector<std::string> pad;      // game-controller controls
  std::string description;           // for the README and the inspector
};

class ControlBindings {
 public:
  static const std::vector<ControlBinding>& Defaults();
  // Binds every key and pad control of the table to its action.
  static void Apply(InputState& input);
  // The table as Markdown rows (| action | keys | controller | what it does |).
  static std::string MarkdownTable();
};

}  // namespace rr
