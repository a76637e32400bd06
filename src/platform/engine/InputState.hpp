// What the player is pressing, as the frame loop sees it. Controls are named: keys ("W", "Up",
// "Space", "Escape"...) and the game's control actions ("throttle", "brake", "steer_left",
// "steer_right", "handbrake", "boost", "nos", "spin", "reset"...). A binding makes a key count
// as an action. Presses and releases are queued by the front end (SDL, or a headless script)
// and take effect in the input phase of the next frame, so "pressed this frame" is exact.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace rr {

class InputState {
 public:
  void QueuePress(std::string_view control);
  void QueueRelease(std::string_view control);
  // Applies the queued changes; called once per frame in the input phase.
  void BeginFrame();
  void ReleaseAll();

  // Held: the control itself, or any key bound to it, is down.
  bool Held(std::string_view control) const;
  bool PressedThisFrame(std::string_view control) const;
  bool ReleasedThisFrame(std::string_view control) const;

  void Bind(std::string_view key, std::string_view action);
  void ClearBindings();
  // Keys bound to the action, in binding order.
  std::vector<std::string> KeysFor(std::string_view action) const;

 private:
  bool RawHeld(std::string_view c) const { return held_.count(std::string(c)) > 0; }
  struct Change {
    std::string control;
    bool down;
  };
  std::vector<Change> queue_;
  std::set<std::string, std::less<>> held_, pressed_, released_;
  std::multimap<std::string, std::string, std::less<>> actionKeys_;  // action -> key
};

// The current world's input, for game code.
class Input {
 public:
  static bool Held(std::string_view control);
  static bool Pressed(std::string_view control);
  static bool Released(std::string_view control);
};

}  // namespace rr
