/*
 * Turns SDL events into queued calls on the world's InputState and keeps the open game
 * controllers. Handle is the hub: it switches on the event type, names the control through KeyName
 * or PadButtonName, converts positions to bottom-left pixels, and hands controller arrivals and
 * departures to Open and Close. Stick and trigger positions go through SetHeld, whose one table of
 * held controls is shared by all controllers. Init comes before any controller use, because it
 * starts the subsystem that reports them.
 */
#include "platform/render/SdlInput.hpp"

#include "platform/engine/core/InputState.hpp"
#include "platform/engine/core/Log.hpp"
#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/core/World.hpp"
#include "platform/engine/ui/OnScreenKeyboard.hpp"
#include "platform/engine/ui/TextField.hpp"
#include "platform/engine/ui/UiEventSystem.hpp"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>

namespace rr {

namespace {

// Gives the selected object's text field only when it is focused, active and enabled. A null
// result sends the typing to the on-screen keyboard branch in Handle.
TextField* FocusedField(World& world) {
  UiEventSystem* ui = world.GetSystem<UiEventSystem>();
  SceneObject* sel = ui ? ui->Selected() : nullptr;
  if (!sel) return nullptr;
  TextField* f = sel->GetComponent<TextField>();
  return f && f->IsFocused() && f->IsActiveAndEnabled() ? f : nullptr;
}

// Removes the last UTF-8 character.
void PopCharacter(std::string& s) {
  // UTF-8 continuation bytes have the form 10xxxxxx, so bytes are dropped until one that is not a
  // continuation has gone too. For "é" (C3 A9), A9 goes first and the loop carries on, then C3
  // goes and ends it. An empty string is left as it is.
  while (!s.empty()) {
    unsigned char c = static_cast<unsigned char>(s.back());
    s.pop_back();
    if ((c & 0xC0) != 0x80) break;
  }
}

}  // namespace

// Controllers are closed before the subsystem that owns them is shut down. SDL counts subsystem
// starts, so the quit is made only when Init's own start succeeded.
SdlInput::~SdlInput() {
  for (auto& [id, c] : controllers_) SDL_GameControllerClose(c);
  if (initialised_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void SdlInput::Init(const std::string& dataDir) {
  // SDL reads SDL_GAMECONTROLLERCONFIG_FILE itself when the subsystem starts.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    Log::Warn("Game controllers are unavailable: {}", SDL_GetError());
    return;
  }
  initialised_ = true;
  // Mappings are loaded after the subsystem is up. The error_code form of exists yields false
  // instead of throwing when the path cannot be examined.
  std::filesystem::path own = std::filesystem::path(dataDir) / "gamecontrollerdb.txt";
  std::error_code ec;
  if (!dataDir.empty() && std::filesystem::exists(own, ec)) {
    // The result is the number of mappings added, or -1 on failure. A failure is only logged, and
    // controllers still work with the mappings SDL already has.
    int n = SDL_GameControllerAddMappingsFromFile(own.string().c_str());
    if (n < 0) Log::Warn("Controller mappings in {} could not be read: {}", own.string(), SDL_GetError());
    else Log::Info("Controller mappings read from {}: {}", own.string(), n);
  }
}

// Contiguous keycode ranges are handled by arithmetic and the rest by the switch. SDL's letter
// keycodes are lower case, so SDLK_c is 2 past SDLK_a and gives "C". An empty result means the key
// has no name, and Handle then queues nothing for it.
std::string SdlInput::KeyName(int k) {
  if (k >= SDLK_a && k <= SDLK_z) return std::string(1, char('A' + (k - SDLK_a)));
  if (k >= SDLK_0 && k <= SDLK_9) return std::string(1, char('0' + (k - SDLK_0)));
  if (k >= SDLK_F1 && k <= SDLK_F12) return "F" + std::to_string(k - SDLK_F1 + 1);
  // SDL orders the keypad as 1 to 9 and then 0, so Keypad0 falls outside this range and has its
  // own case below.
  if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return "Keypad" + std::to_string(k - SDLK_KP_1 + 1);
  switch (k) {
    case SDLK_UP: return "Up";
    case SDLK_DOWN: return "Down";
    case SDLK_LEFT: return "Left";
    case SDLK_RIGHT: return "Right";
    case SDLK_SPACE: return "Space";
    case SDLK_ESCAPE: return "Escape";
    case SDLK_RETURN: return "Return";
    case SDLK_KP_ENTER: return "KeypadEnter";
    case SDLK_KP_0: return "Keypad0";
    case SDLK_TAB: return "Tab";
    case SDLK_BACKSPACE: return "Backspace";
    case SDLK_DELETE: return "Delete";
    case SDLK_INSERT: return "Insert";
    case SDLK_HOME: return "Home";
    case SDLK_END: return "End";
    case SDLK_PAGEUP: return "PageUp";
    case SDLK_PAGEDOWN: return "PageDown";
    case SDLK_LSHIFT: return "LeftShift";
    case SDLK_RSHIFT: return "RightShift";
    case SDLK_LCTRL: return "LeftCtrl";
    case SDLK_RCTRL: return "RightCtrl";
    case SDLK_LALT: return "LeftAlt";
    case SDLK_RALT: return "RightAlt";
    case SDLK_MINUS: return "Minus";
    case SDLK_EQUALS: return "Equals";
    case SDLK_COMMA: return "Comma";
    case SDLK_PERIOD: return "Period";
    case SDLK_SLASH: return "Slash";
    default: return {};
  }
}

const std::set<std::string, std::less<>>& SdlInput::ControlNames() {
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid. The transparent std::less<> allows lookups by string_view or literal without making a
  // std::string.
  static const std::set<std::string, std::less<>> names = [] {
    std::set<std::string, std::less<>> n = {"MouseLeft",    "MouseRight",     "MouseMiddle",
                                            "PadStickLeft", "PadStickRight",  "PadStickUp",
                                            "PadStickDown", "PadLeftTrigger", "PadRightTrigger",
                                            "PadRightStickLeft", "PadRightStickRight", "PadRightStickUp",
                                            "PadRightStickDown",
                                            // Start held for a second (the game's long press)
                                            "PadStartHold"};
    auto add = [&n](std::string name) {
      if (!name.empty()) n.insert(std::move(name));
    };
    // Keys that produce a character have that character as their keycode, so values below 128
    // cover letters, digits, Space or Tab. Keys such as arrows and F1 have keycodes derived from
    // their scancode, which the next loop covers. Asking KeyName itself keeps this set in step
    // with what Handle queues; unnamed codes are skipped and duplicates collapse in the set.
    for (int k = 0; k < 128; ++k) add(KeyName(k));
    for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) add(KeyName(int(SDL_SCANCODE_TO_KEYCODE(sc))));
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) add(PadButtonName(b));
    return n;
  }();
  return names;
}

std::string SdlInput::PadButtonName(int b) {
  switch (b) {
    case SDL_CONTROLLER_BUTTON_A: return "PadA";
    case SDL_CONTROLLER_BUTTON_B: return "PadB";
    case SDL_CONTROLLER_BUTTON_X: return "PadX";
    case SDL_CONTROLLER_BUTTON_Y: return "PadY";
    case SDL_CONTROLLER_BUTTON_BACK: return "PadBack";
    case SDL_CONTROLLER_BUTTON_GUIDE: return "PadGuide";
    case SDL_CONTROLLER_BUTTON_START: return "PadStart";
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return "PadLeftStick";
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return "PadRightStick";
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return "PadLeftShoulder";
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return "PadRightShoulder";
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return "PadUp";
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return "PadDown";
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return "PadLeft";
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return "PadRight";
    default: return {};
  }
}

// Takes a device index, which is only a position in SDL's current device list, and stores the
// controller under its instance id, which stays the same while it is connected. Joysticks without
// a controller mapping are ignored.
void SdlInput::Open(int index, World& world) {
  if (!SDL_IsGameController(index)) return;
  SDL_GameController* c = SDL_GameControllerOpen(index);
  if (!c) {
    Log::Warn("Game controller {} could not be opened: {}", index, SDL_GetError());
    return;
  }
  int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
  // SDL counts opens of the same device, so a second arrival event for a known controller must
  // give back the extra open here. Otherwise the single close in Close would not release it.
  if (controllers_.count(id)) {
    SDL_GameControllerClose(c);
    return;
  }
  controllers_[id] = c;
  const char* name = SDL_GameControllerName(c);
  world.Input().SetController(id, name ? name : "controller");
  Log::Info("Game controller connected: {}", name ? name : "controller");
}

// Takes an instance id, not a device index. An id that was never opened is ignored, so its removal
// changes nothing.
void SdlInput::Close(int id, World& world) {
  auto it = controllers_.find(id);
  if (it == controllers_.end()) return;
  SDL_GameControllerClose(it->second);
  controllers_.erase(it);
  world.Input().RemoveController(id);
  // Nothing stays held by a controller that is gone.
  for (auto& [control, held] : analogHeld_)
    if (held) world.Input().QueueRelease(control), held = false;
}

// Turns a stream of positions into edges: a call is queued only when the state changes. Stick
// values 0.2, 0.4, 0.5, 0.1 against a limit of 0.33 give one press at 0.4 and one release at 0.1.
// A control not seen before starts as not held.
void SdlInput::SetHeld(World& world, const std::string& control, bool down) {
  bool& held = analogHeld_[control];
  if (held == down) return;
  held = down;
  if (down) world.Input().QueuePress(control);
  else world.Input().QueueRelease(control);
}

void SdlInput::Vibrate(float strength, int ms) {
  // No length stops a rumble still running.
  Uint16 s = ms > 0 ? Uint16(std::clamp(strength, 0.0f, 1.0f) * 65535.0f) : 0;
  for (auto& [id, c] : controllers_) SDL_GameControllerRumble(c, s, s, Uint32(std::max(0, ms)));
}

// The take flags let the caller keep mouse or keyboard events for itself; touches and controllers
// are not subject to them. A false result means that nothing was queued.
bool SdlInput::Handle(const SDL_Event& e, World& world, float k, int h, bool takeMouse, bool takeKeyboard) {
  InputState& in = world.Input();
  // Scales window coordinates to drawable pixels and flips y. With k = 2 and h = 1440, the window
  // point (50, 100) becomes (100, 1240).
  auto toScreen = [&](float x, float y) { return Vec2{x * k, float(h) - y * k}; };
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // Auto-repeat events are dropped, so a key held down counts as one press until it is
      // released.
      if (!takeKeyboard || e.key.repeat) return false;
      const bool down = e.type == SDL_KEYDOWN;
      if (down) {
        // Editing keys go to the focused text field or the on-screen keyboard first.
        TextField* field = FocusedField(world);
        OnScreenKeyboard& kb = OnScreenKeyboard::Get();
        if (e.key.keysym.sym == SDLK_BACKSPACE) {
          if (field) field->Backspace();
          else if (kb.active && kb.IsVisible()) PopCharacter(kb.text);
        } else if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) {
          if (field) field->Submit();
          else if (kb.active && kb.IsVisible()) kb.Close(true);
        }
      }
      // An editing key is still queued as an ordinary press after it has acted on the text, so
      // Backspace and Return reach both the field and the game.
      std::string name = KeyName(e.key.keysym.sym);
      if (name.empty()) return false;
      if (down) in.QueuePress(name);
      else in.QueueRelease(name);
      return true;
    }
    case SDL_TEXTINPUT: {
      if (!takeKeyboard) return false;
      // Characters come from SDL's text event rather than from key names, so layout, shift state
      // and multi-byte UTF-8 are already resolved.
      if (TextField* f = FocusedField(world)) f->Type(e.text.text);
      else if (OnScreenKeyboard& kb = OnScreenKeyboard::Get(); kb.active && kb.IsVisible()) kb.text += e.text.text;
      return true;
    }
    case SDL_MOUSEMOTION:
      if (!takeMouse || e.motion.which == SDL_TOUCH_MOUSEID) return false;
      in.QueueMouseMove(toScreen(float(e.motion.x), float(e.motion.y)));
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) return false;
      const char* name = e.button.button == SDL_BUTTON_LEFT     ? "MouseLeft"
                         : e.button.button == SDL_BUTTON_RIGHT  ? "MouseRight"
                         : e.button.button == SDL_BUTTON_MIDDLE ? "MouseMiddle"
                                                                : nullptr;
      if (!name) return false;
      // A release always goes through, so a press the inspector let pass is never left held.
      if (e.type == SDL_MOUSEBUTTONDOWN && !takeMouse) return false;
      // The position is queued before the button so that the press or release is preceded by the
      // place where it happened, even if no motion event came first.
      in.QueueMouseMove(toScreen(float(e.button.x), float(e.button.y)));
      if (e.type == SDL_MOUSEBUTTONDOWN) in.QueuePress(name);
      else in.QueueRelease(name);
      return true;
    }
    case SDL_MOUSEWHEEL:
      if (!takeMouse) return false;
      // preciseY carries fractional scrolling; when it is zero the whole-step value is used
      // instead. Horizontal scrolling is not passed on.
      in.QueueScroll(e.wheel.preciseY != 0 ? e.wheel.preciseY : float(e.wheel.y));
      return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // SDL's finger id is 64 bits wide. Keeping the low 31 bits makes a non-negative int, and the
      // same finger maps to the same id from begin to end.
      int id = int(e.tfinger.fingerId & 0x7fffffff);
      // Finger positions are fractions of the window, so its width in pixels is needed. Without a
      // window to ask, 16:9 is assumed: h = 1080 gives 1920.
      int w = int(float(h) * 16 / 9);
      if (SDL_Window* win = SDL_GetWindowFromID(e.tfinger.windowID)) {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(win, &ww, &wh);
        w = int(float(ww) * k);
      }
      // With w = 1920 and h = 1080, a touch at (0.5, 0.25) lands at (960, 810), measured from the
      // bottom-left like the mouse.
      Vec2 p{e.tfinger.x * float(w), float(h) - e.tfinger.y * float(h)};
      if (e.type == SDL_FINGERDOWN) in.QueueTouchBegin(id, p);
      else if (e.type == SDL_FINGERMOTION) in.QueueTouchMove(id, p);
      else in.QueueTouchEnd(id);
      return true;
    }
    // For an arrival `which` is a device index, while for the removal below it is an instance id.
    // Open and Close each expect their own kind.
    case SDL_CONTROLLERDEVICEADDED: Open(e.cdevice.which, world); return true;
    case SDL_CONTROLLERDEVICEREMOVED: Close(e.cdevice.which, world); return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      std::string name = PadButtonName(e.cbutton.button);
      if (name.empty()) return false;
      if (e.type == SDL_CONTROLLERBUTTONDOWN) in.QueuePress(name);
      else in.QueueRelease(name);
      return true;
    }
    case SDL_CONTROLLERAXISMOTION: {
      // The raw range is -32768 to 32767, so the lowest value would come out slightly below -1
      // without the clamp.
      float v = std::clamp(float(e.caxis.value) / 32767.0f, -1.0f, 1.0f);
      switch (e.caxis.axis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
          // Values within 0.15 of the centre count as zero, which hides the drift of a resting
          // stick. The analogue axis therefore responds before the button-like controls do: at v =
          // 0.2 the axis is 0.2 and neither direction is held.
          in.QueueAxis("horizontal", std::fabs(v) > 0.15f ? v : 0.0f);
          // Both directions are updated on each event, so a stick flicked from left to right
          // releases one and presses the other even if no centred position was reported between.
          SetHeld(world, "PadStickLeft", v < -0.33f);
          SetHeld(world, "PadStickRight", v > 0.33f);
          break;
        case SDL_CONTROLLER_AXIS_LEFTY:
          // SDL's y points down; the game's "vertical" points up.
          in.QueueAxis("vertical", std::fabs(v) > 0.15f ? -v : 0.0f);
          SetHeld(world, "PadStickUp", v < -0.33f);
          SetHeld(world, "PadStickDown", v > 0.33f);
          break;
        case SDL_CONTROLLER_AXIS_RIGHTX:
          SetHeld(world, "PadRightStickLeft", v < -0.33f);
          SetHeld(world, "PadRightStickRight", v > 0.33f);
          break;
        case SDL_CONTROLLER_AXIS_RIGHTY:
          SetHeld(world, "PadRightStickUp", v < -0.33f);
          SetHeld(world, "PadRightStickDown", v > 0.33f);
          break;
        // Triggers rest at 0 and move only upwards, so a single limit is enough. The press comes
        // at a raw value of 8192, just over a quarter of 32767.
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT: SetHeld(world, "PadLeftTrigger", v > 0.25f); break;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: SetHeld(world, "PadRightTrigger", v > 0.25f); break;
        default: break;
      }
      return true;
    }
    default: return false;
  }
}

}  // namespace rr
