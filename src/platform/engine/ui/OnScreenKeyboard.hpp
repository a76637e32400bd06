// The device's on-screen keyboard. There is one; Open shows it with a text and a layout and
// returns it, and the player's typing lands in `text` (the desktop front end feeds it from
// text input; headless runs and tests write `text` and call Close themselves). Closing it says
// whether the player finished (Done) or backed out (Canceled).
#pragma once

#include <string>

namespace rr {

enum class KeyboardLayout { Default, NumberPad, Email, Url };
enum class KeyboardStatus { Hidden, Visible, Done, Canceled };

class OnScreenKeyboard {
 public:
  std::string text;
  KeyboardLayout layout = KeyboardLayout::Default;
  KeyboardStatus status = KeyboardStatus::Hidden;
  // Typing goes to this keyboard (the game may open it without making it active).
  bool active = false;
  int openCount = 0;  // how often it was opened this run

  static OnScreenKeyboard* Open(std::string text, KeyboardLayout layout = KeyboardLayout::Default);
  // The keyboard, open or not.
  static OnScreenKeyboard& Get();

  bool IsVisible() const { return status == KeyboardStatus::Visible; }
  void Close(bool done = true);
};

}  // namespace rr
