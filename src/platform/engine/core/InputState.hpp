// What the player is pressing, as the frame loop sees it. Controls are named: keys ("W", "Up",
// "Space", "Escape"...), mouse buttons ("MouseLeft", "MouseRight", "MouseMiddle"), game
// controller buttons ("PadA", "PadStart"...) and the game's control actions ("throttle",
// "brake", "steer_left", "steer_right", "handbrake", "boost", "nos", "spin", "reset"...). A
// binding makes a key count as an action. Presses and releases, mouse moves, wheel turns,
// touches and analog axis values are queued by the front end (SDL, or a headless script) and
// take effect in the input phase of the next frame, so "pressed this frame" is exact.
//
// Screen positions are pixels with the origin at the bottom-left corner of the screen, y up.
// Touches keep their id from the frame they begin to the frame they end; a touch that begins
// and ends within one frame is seen as begun in that frame and ended in the next. While no real
// touch is down, the left mouse button stands in for one touch (id 0).
// Axes: an analog value queued for the axis wins while it is not zero; otherwise the axis reads
// -1, 0 or +1 from its bound keys. "horizontal" (A/D, Left/Right) and "vertical" (S/W,
// Down/Up) are bound from the start; "mouse_x", "mouse_y" (this frame's mouse movement) and
// "scroll" (this frame's wheel) need no binding.
//
// Capture (rebinding a control): after BeginCapture, the next press of a key or pad control
// (mouse buttons excepted) is taken for the capturer instead of counting as input, so the key
// a player picks for an action fires nothing while it is picked.
// Toggled actions (for players who cannot hold a key): each press of one of the action's
// controls turns it on or off; it then counts as held while on, pressed on the frame it turns
// on and released on the frame it turns off.
//
// Long presses: a control given a long press (AddLongPress) held for its time of real time
// also counts as a control of its own (pressed on the frame the time is reached, held until the
// control goes up), and a shorter press of it (a tap) is seen when it ends: the control is
// pressed on the frame of its release and released on the next. So one button can both pause
// (a tap) and restart (a hold) without the hold also pausing.
#pragma once

#include "platform/engine/core/Math.hpp"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace rr {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// What the player used last: on-screen touch controls show only for touch players.
enum class InputDevice { KeyboardMouse, Touch, Controller };

struct Touch {
  int id = 0;
  Vec2 position;
  Vec2 delta;          // movement since the previous frame
  Vec2 startPosition;  // where it began
  TouchPhase phase = TouchPhase::Began;
};

class InputState {
 public:
  InputState();

  void QueuePress(std::string_view control);
  void QueueRelease(std::string_view control);
  void QueueMouseMove(Vec2 position);
  void QueueScroll(float amount);
  void QueueTouchBegin(int id, Vec2 position);
  void QueueTouchMove(int id, Vec2 position);
  void QueueTouchEnd(int id, bool canceled = false);
  // An analog value (a controller stick or trigger); it stays until another value is queued.
  void QueueAxis(std::string_view axis, float value);
  // Applies the queued changes; called once per frame in the input phase, with the real time.
  void BeginFrame(int64_t realUs = 0);
  void ReleaseAll();

  // Held: the control itself, or any key bound to it, is down.
  bool Held(std::string_view control) const;
  bool PressedThisFrame(std::string_view control) const;
  bool ReleasedThisFrame(std::string_view control) const;

  void Bind(std::string_view key, std::string_view action);
  void ClearBindings();
  // Keys bound to the action, in binding order.
  std::vector<std::string> KeysFor(std::string_view action) const;
  // `control` held for `us` microseconds counts as `longName` (see the top of the file).
  void AddLongPress(std::string_view control, std::string_view longName, int64_t us);

  // --- Capture and toggles ---
  void BeginCapture();
  void CancelCapture();
  bool Capturing() const { return capturing_; }
  // The control taken since the capture began (empty while none), once.
  std::string TakeCaptured();
  // The action is toggled by its presses while `on`; switching it off (or ReleaseAll) lets it go.
  void SetToggled(std::string_view action, bool on);
  bool Toggled(std::string_view action) const { return toggles_.count(action) > 0; }

  // --- Pointer ---
  Vec2 MousePosition() const { return mouse_; }
  Vec2 MouseDelta() const { return mouseDelta_; }
  // Where the mouse was when the button last went down.
  Vec2 MousePressPosition(std::string_view button = "MouseLeft") const;
  float Scroll() const { return scroll_; }
  // Real touches, or the mouse's stand-in touch, in order of their ids.
  std::vector<Touch> Touches() const;
  // Only the touches the front end reported (no mouse stand-in).
  const std::vector<Touch>& RealTouches() const { return touches_; }
  bool mouseEmulatesTouch = true;

  // --- Axes ---
  float Axis(std::string_view axis) const;
  void BindAxis(std::string_view axis, std::string_view negativeKey, std::string_view positiveKey);

  // --- Game controllers (by slot) ---
  void SetController(int slot, std::string name);
  void RemoveController(int slot);
  const std::map<int, std::string>& Controllers() const { return controllers_; }

  // The device of the last press, touch or stick movement handled (keyboard and mouse until
  // something else is used). Controls named "Pad..." are the controller's.
  InputDevice LastDevice() const { return lastDevice_; }

 private:
  bool RawHeld(std::string_view c) const { return held_.find(c) != held_.end(); }
  enum class Kind { Control, MouseMove, Scroll, TouchBegin, TouchMove, TouchEnd, TouchCancel, Axis };
  struct Change {
    Kind kind = Kind::Control;
    std::string control;
    bool down = false;
    Vec2 position;
    int id = 0;
    float value = 0;
  };
  Touch* FindTouch(int id);
  void UpdateMouseTouch();

  std::vector<Change> queue_;
  std::set<std::string, std::less<>> held_, pressed_, released_;
  std::multimap<std::string, std::string, std::less<>> actionKeys_;  // action -> key
  Vec2 mouse_, mouseDelta_;
  float scroll_ = 0;
  std::map<std::string, Vec2, std::less<>> pressPositions_;
  std::vector<Touch> touches_;  // sorted by id
  Touch mouseTouch_;
  bool mouseTouchShown_ = false, mouseTouchDown_ = false, mouseTouchEndPending_ = false;
  std::map<std::string, float, std::less<>> axes_;
  struct AxisKeys {
    std::string negative, positive;
  };
  std::multimap<std::string, AxisKeys, std::less<>> axisKeys_;
  std::map<int, std::string> controllers_;
  bool capturing_ = false;
  std::string captured_;
  struct Toggle {
    bool on = false, turnedOn = false, turnedOff = false;
  };
  std::map<std::string, Toggle, std::less<>> toggles_;
  const Toggle* FindToggle(std::string_view action) const;
  bool RawPressedAction(std::string_view action) const;
  struct LongPress {
    std::string control, name;
    int64_t us = 0;
    int64_t downAt = -1;  // real time the control went down; -1 while it is up
    bool reached = false;
  };
  std::vector<LongPress> longPresses_;
  std::vector<std::string> tapEnds_;  // taps to release at the next frame
  // A change of a long-press control, taken as a tap or a long press; false for other controls.
  bool TakeLongPress(const Change& c, int64_t now);
  InputDevice lastDevice_ = InputDevice::KeyboardMouse;
};

// The current world's input, for game code.
class Input {
 public:
  static bool Held(std::string_view control);
  static bool Pressed(std::string_view control);
  static bool Released(std::string_view control);
  static Vec2 MousePosition();
  static Vec2 MouseDelta();
  static float Scroll();
  static std::vector<Touch> Touches();
  static int TouchCount();
  static float Axis(std::string_view axis);
  static InputDevice LastDevice();
};

}  // namespace rr
