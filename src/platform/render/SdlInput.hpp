// SDL's events into the world's InputState: keys by name ("W", "Up", "Space", "Escape", "F1",
// "LeftShift", "Keypad5"...; letters upper case), mouse buttons ("MouseLeft", "MouseRight",
// "MouseMiddle"), mouse position in drawable pixels with the origin at the bottom-left, the
// wheel, touches (SDL's own mouse events for touches are dropped so a touch is not counted
// twice), typed text for the focused text field or the on-screen keyboard, and game
// controllers: buttons ("PadA", "PadStart", "PadLeft"...), triggers past a quarter
// ("PadLeftTrigger", "PadRightTrigger"), the left stick past a third as "PadStickLeft",
// "PadStickRight", "PadStickUp", "PadStickDown" (the right stick as "PadRightStickLeft"...
// "PadRightStickDown"), and the left stick as the "horizontal" and "vertical" axes. Controllers use SDL's mapping database, the file named by
// SDL_GAMECONTROLLERCONFIG_FILE, and gamecontrollerdb.txt in the data folder when present.
// Vibration is the controllers' rumble.
#pragma once

#include "platform/engine/core/Math.hpp"

#include <map>
#include <set>
#include <string>

union SDL_Event;
struct _SDL_GameController;

namespace rr {

class World;

class SdlInput {
 public:
  SdlInput() = default;
  ~SdlInput();
  SdlInput(const SdlInput&) = delete;
  SdlInput& operator=(const SdlInput&) = delete;

  // Opens the controller subsystem and the mapping files; controllers may come and go later.
  void Init(const std::string& dataDir);
  // Queues the event's effect on the world's input. `pixelScale` maps window to drawable
  // pixels; `drawableHeight` flips y. Returns true when the event was input.
  bool Handle(const SDL_Event& e, World& world, float pixelScale, int drawableHeight, bool takeMouse,
              bool takeKeyboard);
  // Rumbles every controller at `strength` (0..1) for `milliseconds`.
  void Vibrate(float strength, int milliseconds);
  int ControllerCount() const { return int(controllers_.size()); }

  // The engine's name of an SDL key (empty for keys the game has no name for).
  static std::string KeyName(int sdlKeycode);
  static std::string PadButtonName(int sdlButton);
  // Every control name this input reports: keys, mouse buttons, controller buttons, and the
  // controller's sticks and triggers as buttons.
  static const std::set<std::string, std::less<>>& ControlNames();

 private:
  void Open(int deviceIndex, World& world);
  void Close(int instanceId, World& world);
  void SetHeld(World& world, const std::string& control, bool down);
  std::map<int, _SDL_GameController*> controllers_;  // by joystick instance id
  std::map<std::string, bool> analogHeld_;           // controls held by stick and trigger positions
  bool initialised_ = false;
};

}  // namespace rr
