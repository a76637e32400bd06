#include "platform/engine/core/InputState.hpp"

#include "platform/engine/core/World.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace rr {

namespace {
// Names shorter than five characters are fine here: substr from 0 just returns what there is, and
// the comparison fails.
bool IsMouseButton(std::string_view c) { return c.substr(0, 5) == "Mouse"; }
}  // namespace

InputState::InputState() {
  // Pairs bound to one axis add up rather than replace each other, so both key sets work at once.
  BindAxis("horizontal", "A", "D");
  BindAxis("horizontal", "Left", "Right");
  BindAxis("vertical", "S", "W");
  BindAxis("vertical", "Down", "Up");
}

void InputState::QueuePress(std::string_view control) { queue_.push_back({Kind::Control, std::string(control), true}); }
void InputState::QueueRelease(std::string_view control) {
  queue_.push_back({Kind::Control, std::string(control), false});
}
void InputState::QueueMouseMove(Vec2 position) { queue_.push_back({Kind::MouseMove, {}, false, position}); }
void InputState::QueueScroll(float amount) { queue_.push_back({Kind::Scroll, {}, false, {}, 0, amount}); }
void InputState::QueueTouchBegin(int id, Vec2 position) {
  queue_.push_back({Kind::TouchBegin, {}, false, position, id});
}
void InputState::QueueTouchMove(int id, Vec2 position) { queue_.push_back({Kind::TouchMove, {}, false, position, id}); }
void InputState::QueueTouchEnd(int id, bool canceled) {
  // No position is queued: an ending touch keeps the last one it was given.
  queue_.push_back({canceled ? Kind::TouchCancel : Kind::TouchEnd, {}, false, {}, id});
}
void InputState::QueueAxis(std::string_view axis, float value) {
  queue_.push_back({Kind::Axis, std::string(axis), false, {}, 0, value});
}

// The pointer is good only until touches_ next grows, shrinks or is sorted.
Touch* InputState::FindTouch(int id) {
  for (auto& t : touches_)
    if (t.id == id) return &t;
  return nullptr;
}

void InputState::BeginFrame(int64_t realUs) {
  pressed_.clear();
  released_.clear();
  // Taps from the last frame are released before the queue runs, so a tapped control is held for
  // exactly one frame. This has to follow the clearing of released_, or the release would be lost.
  for (const std::string& c : tapEnds_)
    if (held_.erase(c)) released_.insert(c);
  tapEnds_.clear();
  Vec2 mouseBefore = mouse_;
  scroll_ = 0;
  // Ended and canceled touches stay listed for the frame they end in and are dropped at the start
  // of the next.
  std::erase_if(touches_,
                [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
  for (auto& t : touches_) {
    t.phase = TouchPhase::Stationary;
    t.delta = {};
  }
  // Declared outside the loop because it also counts the changes consumed, which are erased from
  // the queue afterwards.
  size_t i = 0;
  for (; i < queue_.size(); ++i) {
    Change& c = queue_[i];
    bool deferRest = false;
    switch (c.kind) {
      case Kind::Control:
        // Capture is tested before long presses, so a captured press neither enters held_ nor
        // starts a long-press timer. Its later release then finds nothing to let go.
        if (c.down && capturing_ && !IsMouseButton(c.control)) {
          captured_ = c.control;
          capturing_ = false;
        } else if (TakeLongPress(c, realUs)) {
        } else if (c.down) {
          lastDevice_ = c.control.starts_with("Pad") ? InputDevice::Controller : InputDevice::KeyboardMouse;
          // A repeated press of a control already in held_ fails to insert and so gives no second
          // pressed edge. A press and release in one frame leaves the control in both pressed_ and
          // released_, but not in held_.
          if (held_.insert(c.control).second) pressed_.insert(c.control);
          // Uses the mouse position as of this point in the queue, so moves queued before the
          // click count and later ones don't.
          if (IsMouseButton(c.control)) pressPositions_[c.control] = mouse_;
        } else if (held_.erase(c.control)) {
          released_.insert(c.control);
        }
        break;
      case Kind::MouseMove: mouse_ = c.position; break;
      case Kind::Scroll: scroll_ += c.value; break;
      case Kind::TouchBegin: {
        lastDevice_ = InputDevice::Touch;
        Touch t{c.id, c.position, {}, c.position, TouchPhase::Began};
        // A begin for an id already in the list restarts that touch in place, which keeps ids
        // unique and the order intact.
        if (Touch* old = FindTouch(c.id)) *old = t;
        else {
          touches_.push_back(t);
          std::sort(touches_.begin(), touches_.end(), [](const Touch& a, const Touch& b) { return a.id < b.id; });
        }
        break;
      }
      case Kind::TouchMove:
        if (Touch* t = FindTouch(c.id)) {
          // Several moves in one frame add up: from x = 10 to 13 and then to 18 gives a delta of 3
          // + 5 = 8. A touch that began this frame keeps the phase Began even if it moves.
          t->delta = t->delta + (c.position - t->position);
          t->position = c.position;
          if (t->phase == TouchPhase::Stationary) t->phase = TouchPhase::Moved;
        }
        break;
      case Kind::TouchEnd:
      case Kind::TouchCancel:
        if (Touch* t = FindTouch(c.id)) {
          // A touch that began this frame ends next frame, so its beginning is seen.
          if (t->phase == TouchPhase::Began) deferRest = true;
          else t->phase = c.kind == Kind::TouchEnd ? TouchPhase::Ended : TouchPhase::Canceled;
        }
        break;
      case Kind::Axis:
        axes_[c.control] = c.value;
        if (std::abs(c.value) > 0.5f) lastDevice_ = InputDevice::Controller;
        break;
    }
    // Leaves the loop before i advances, so the touch's end and every change queued after it wait
    // for the next frame in their original order. The flag is needed because a break inside the
    // switch would leave only the switch.
    if (deferRest) break;
  }
  queue_.erase(queue_.begin(), queue_.begin() + static_cast<long>(i));
  // Runs after the queue, so a control that went up this frame has downAt back at -1 and is passed
  // over. With us = 500000 and downAt = 1000000, a frame at 1400000 does nothing and one at
  // 1520000 presses the long name.
  for (LongPress& lp : longPresses_)
    if (lp.downAt >= 0 && !lp.reached && realUs - lp.downAt >= lp.us) {
      lp.reached = true;
      if (held_.insert(lp.name).second) pressed_.insert(lp.name);
    }
  mouseDelta_ = mouse_ - mouseBefore;
  // Needs this frame's final pressed_, released_ and mouse_, so it can't move above the queue
  // loop.
  UpdateMouseTouch();
  for (auto& [action, t] : toggles_) {
    t.turnedOn = t.turnedOff = false;
    // Two of the action's controls going down in the same frame flip it once, not twice.
    if (!RawPressedAction(action)) continue;
    t.on = !t.on;
    (t.on ? t.turnedOn : t.turnedOff) = true;
  }
}

// Looks at the physical presses only. PressedThisFrame would answer from the toggle itself, which
// BeginFrame is still updating when it calls this.
bool InputState::RawPressedAction(std::string_view action) const {
  if (pressed_.count(action)) return true;
  auto [b, e] = actionKeys_.equal_range(action);
  for (auto it = b; it != e; ++it)
    if (pressed_.count(it->second)) return true;
  return false;
}

const InputState::Toggle* InputState::FindToggle(std::string_view action) const {
  auto it = toggles_.find(action);
  return it == toggles_.end() ? nullptr : &it->second;
}

void InputState::BeginCapture() {
  capturing_ = true;
  captured_.clear();
}

void InputState::CancelCapture() {
  capturing_ = false;
  captured_.clear();
}

// Reading empties the stored name, so a capture is delivered once.
std::string InputState::TakeCaptured() { return std::exchange(captured_, {}); }

// Turning on an action that is already toggled keeps its current state. Turning it off drops the
// entry without a released edge, and Held goes back to following the keys.
void InputState::SetToggled(std::string_view action, bool on) {
  if (!on) toggles_.erase(std::string(action));
  else toggles_.try_emplace(std::string(action));
}

void InputState::UpdateMouseTouch() {
  bool down = pressed_.count("MouseLeft") > 0;
  bool up = released_.count("MouseLeft") > 0;
  bool held = RawHeld("MouseLeft");
  mouseTouchShown_ = false;
  if (down) {
    Vec2 p = MousePressPosition();
    // The touch starts where the button went down, but its position is where the mouse is now: a
    // press at x = 10 followed by a move to 14 in the same frame begins with a delta of 4.
    mouseTouch_ = {0, mouse_, mouse_ - p, p, TouchPhase::Began};
    mouseTouchDown_ = true;
    // The button is already up again, so the end is left for the next frame and the beginning is
    // seen first.
    mouseTouchEndPending_ = !held;
    mouseTouchShown_ = true;
  } else if (mouseTouchDown_ && (up || mouseTouchEndPending_ || !held)) {
    mouseTouch_.delta = mouse_ - mouseTouch_.position;
    mouseTouch_.position = mouse_;
    mouseTouch_.phase = TouchPhase::Ended;
    mouseTouchDown_ = mouseTouchEndPending_ = false;
    mouseTouchShown_ = true;
  } else if (mouseTouchDown_) {
    mouseTouch_.delta = mouse_ - mouseTouch_.position;
    mouseTouch_.position = mouse_;
    mouseTouch_.phase = (mouseTouch_.delta == Vec2{}) ? TouchPhase::Stationary : TouchPhase::Moved;
    mouseTouchShown_ = true;
  }
}

// Returns true when the change has been dealt with here, and BeginFrame then skips its normal
// press and release handling.
bool InputState::TakeLongPress(const Change& c, int64_t now) {
  auto lp = std::find_if(longPresses_.begin(), longPresses_.end(),
                         [&](const LongPress& p) { return p.control == c.control; });
  if (lp == longPresses_.end()) return false;
  if (c.down) {
    // Repeated presses while the control is down keep the first time, so key repeat doesn't
    // restart the wait.
    if (lp->downAt < 0) {
      lp->downAt = now;
      lp->reached = false;
      lastDevice_ = c.control.starts_with("Pad") ? InputDevice::Controller : InputDevice::KeyboardMouse;
    }
    return true;
  }
  // A release with no recorded press, such as that of a captured key, is swallowed and makes no
  // tap.
  if (lp->downAt < 0) return true;
  if (lp->reached) {
    if (held_.erase(lp->name)) released_.insert(lp->name);
  } else if (held_.insert(c.control).second) {
    // A tap becomes known only at release, so the control is pressed now and tapEnds_ lets it go
    // at the next BeginFrame.
    pressed_.insert(c.control);
    tapEnds_.push_back(c.control);
  }
  lp->downAt = -1;
  lp->reached = false;
  return true;
}

void InputState::AddLongPress(std::string_view control, std::string_view longName, int64_t us) {
  longPresses_.push_back({std::string(control), std::string(longName), us});
}

// Toggles reset at once, without a released edge. Controls and touches get queued releases
// instead, which take effect at the next BeginFrame after anything already waiting.
void InputState::ReleaseAll() {
  for (auto& [action, t] : toggles_) t = {};
  // A long press let go this way ends without a tap.
  for (LongPress& lp : longPresses_)
    if (lp.downAt >= 0) {
      // Marking it reached sends the queued release down the long-press branch of TakeLongPress,
      // where a name that was never held is simply ignored.
      lp.reached = true;
      queue_.push_back({Kind::Control, lp.control, false});
    }
  for (const auto& h : held_) queue_.push_back({Kind::Control, h, false});
  for (const auto& t : touches_) queue_.push_back({Kind::TouchCancel, {}, false, {}, t.id});
}

bool InputState::Held(std::string_view control) const {
  // The toggle overrides the physical state: an action switched off by a second press reads as not
  // held even while its key is still down.
  if (const Toggle* t = FindToggle(control)) return t->on;
  if (RawHeld(control)) return true;
  auto [b, e] = actionKeys_.equal_range(control);
  for (auto it = b; it != e; ++it)
    if (RawHeld(it->second)) return true;
  return false;
}

bool InputState::PressedThisFrame(std::string_view control) const {
  if (const Toggle* t = FindToggle(control)) return t->turnedOn;
  // Most frames nothing goes down: no action can have been pressed in them.
  if (pressed_.empty()) return false;
  // An action counts as pressed on the frame its first control goes down.
  auto downNow = [&](std::string_view c) { return pressed_.find(c) != pressed_.end(); };
  bool any = downNow(control);
  // held_ already includes this frame's presses, so a control counts as held before only if it
  // didn't go down now. With W and Up bound to one action, pressing Up while W is held gives any
  // and heldBefore both true, and no new press is reported.
  bool heldBefore = RawHeld(control) && !any;
  auto [b, e] = actionKeys_.equal_range(control);
  for (auto it = b; it != e; ++it) {
    if (downNow(it->second)) any = true;
    else if (RawHeld(it->second)) heldBefore = true;
  }
  return any && !heldBefore;
}

bool InputState::ReleasedThisFrame(std::string_view control) const {
  if (const Toggle* t = FindToggle(control)) return t->turnedOff;
  // An action is released only once nothing bound to it is still down; letting go of one of two
  // held keys reports nothing.
  if (released_.empty() || Held(control)) return false;
  if (released_.find(control) != released_.end()) return true;
  auto [b, e] = actionKeys_.equal_range(control);
  for (auto it = b; it != e; ++it)
    if (released_.find(it->second) != released_.end()) return true;
  return false;
}

// Binding the same pair twice has no effect. New keys go after the action's existing ones, which
// gives KeysFor its binding order.
void InputState::Bind(std::string_view key, std::string_view action) {
  auto [b, e] = actionKeys_.equal_range(action);
  for (auto it = b; it != e; ++it)
    if (it->second == key) return;
  actionKeys_.emplace(std::string(action), std::string(key));
}

void InputState::ClearBindings() { actionKeys_.clear(); }

std::vector<std::string> InputState::KeysFor(std::string_view action) const {
  std::vector<std::string> out;
  auto [b, e] = actionKeys_.equal_range(action);
  for (auto it = b; it != e; ++it) out.push_back(it->second);
  return out;
}

// Falls back to the current mouse position for a button that has not been pressed yet.
Vec2 InputState::MousePressPosition(std::string_view button) const {
  auto it = pressPositions_.find(button);
  return it == pressPositions_.end() ? mouse_ : it->second;
}

std::vector<Touch> InputState::Touches() const {
  if (!touches_.empty() || !mouseEmulatesTouch || !mouseTouchShown_) return touches_;
  return {mouseTouch_};
}

float InputState::Axis(std::string_view axis) const {
  // These built-in names are answered first, so an analog value or key pair stored under one of
  // them is not read.
  if (axis == "mouse_x") return mouseDelta_.x;
  if (axis == "mouse_y") return mouseDelta_.y;
  if (axis == "scroll") return scroll_;
  if (auto it = axes_.find(axis); it != axes_.end() && it->second != 0) return it->second;
  float v = 0;
  auto [b, e] = axisKeys_.equal_range(axis);
  for (auto it = b; it != e; ++it) {
    // Goes through Held, so an axis can be bound to actions and toggles as well as plain keys.
    if (Held(it->second.positive)) v += 1;
    if (Held(it->second.negative)) v -= 1;
  }
  // D and Right together sum to 2 and read as 1, while D and Left cancel to 0.
  return std::clamp(v, -1.0f, 1.0f);
}

void InputState::BindAxis(std::string_view axis, std::string_view negativeKey, std::string_view positiveKey) {
  axisKeys_.emplace(std::string(axis), AxisKeys{std::string(negativeKey), std::string(positiveKey)});
}

void InputState::SetController(int slot, std::string name) { controllers_[slot] = std::move(name); }
void InputState::RemoveController(int slot) { controllers_.erase(slot); }

bool Input::Held(std::string_view c) { return World::Current().Input().Held(c); }
bool Input::Pressed(std::string_view c) { return World::Current().Input().PressedThisFrame(c); }
bool Input::Released(std::string_view c) { return World::Current().Input().ReleasedThisFrame(c); }
Vec2 Input::MousePosition() { return World::Current().Input().MousePosition(); }
Vec2 Input::MouseDelta() { return World::Current().Input().MouseDelta(); }
float Input::Scroll() { return World::Current().Input().Scroll(); }
std::vector<Touch> Input::Touches() { return World::Current().Input().Touches(); }
int Input::TouchCount() { return static_cast<int>(World::Current().Input().Touches().size()); }
float Input::Axis(std::string_view a) { return World::Current().Input().Axis(a); }
InputDevice Input::LastDevice() { return World::Current().Input().LastDevice(); }

}  // namespace rr
