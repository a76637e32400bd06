// SDL's events as the game's input: key names, ignored auto-repeat, the mouse in drawable
// pixels with y up, presses the inspector keeps while their releases still go through, typing
// into the focused text field, and controller sticks that hold and release their directions.
#include "platform/render/SdlInput.hpp"

#include "platform/engine/ui/Canvas.hpp"
#include "platform/engine/ui/TextField.hpp"
#include "platform/engine/ui/UiEventSystem.hpp"
#include "platform/render/ControlBindings.hpp"
#include "support/TestWorld.hpp"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>

namespace rr::test {
namespace {

// Builds a keyboard event from a zeroed SDL_Event, so fields not set here, such as the modifiers
// and scancode, read as 0.
SDL_Event Key(Uint32 type, SDL_Keycode k, bool repeat = false) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = k;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

// SDL_Event is a union, so the coordinates go into the member that matches the type: motion for a
// move, button for a press or release. The button argument is ignored for a move.
SDL_Event Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) e.motion.x = x, e.motion.y = y;
  else e.button.x = x, e.button.y = y, e.button.button = button;
  return e;
}

TEST(SdlInputTest, KeysHaveTheEnginesNames) {
  const std::pair<SDL_Keycode, const char*> names[] = {{SDLK_w, "W"},
                                                       {SDLK_UP, "Up"},
                                                       {SDLK_SPACE, "Space"},
                                                       {SDLK_ESCAPE, "Escape"},
                                                       {SDLK_F12, "F12"},
                                                       {SDLK_LSHIFT, "LeftShift"},
                                                       {SDLK_RCTRL, "RightCtrl"},
                                                       {SDLK_KP_ENTER, "KeypadEnter"},
                                                       {SDLK_7, "7"},
                                                       {SDLK_CAPSLOCK, ""}};
  // The Caps Lock row pins the fallback: a key the engine has no name for gives an empty string.
  for (auto [k, name] : names) EXPECT_EQ(SdlInput::KeyName(k), name);
  EXPECT_EQ(SdlInput::PadButtonName(SDL_CONTROLLER_BUTTON_START), "PadStart");
}

TEST(SdlInputTest, KeysAndTheMouseReachTheInputState) {
  TestWorld t;
  ASSERT_TRUE(ControlBindings::Load(t.world(), "data/controls.json"));  // the game's actions
  SdlInput in;
  World& w = t.world();
  in.Handle(Key(SDL_KEYDOWN, SDLK_w), w, 2, 1440, true, true);
  in.Handle(Key(SDL_KEYDOWN, SDLK_w, true), w, 2, 1440, true, true);  // auto-repeat: nothing new
  in.Handle(Mouse(SDL_MOUSEMOTION, 100, 20), w, 2, 1440, true, true);
  // Input is read only after a step, because the events handled before it become this step's
  // state.
  t.Step();
  EXPECT_TRUE(Input::Held("throttle"));
  // Window coordinates times the drawable scale, y measured from the bottom.
  EXPECT_EQ(Input::MousePosition(), (Vec2{200, 1400}));
  // Released is checked after the very step that takes in the key-up.
  in.Handle(Key(SDL_KEYUP, SDLK_w), w, 2, 1440, true, true);
  t.Step();
  EXPECT_TRUE(Input::Released("throttle"));

  // While the inspector has the mouse, a press is its own; the release still goes through.
  in.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 5, 5), w, 1, 720, false, true);
  t.Step();
  EXPECT_FALSE(Input::Held("MouseLeft"));
  // The same press with the mouse flag true is accepted. Without it nothing would be held, and the
  // release check below would pass trivially.
  in.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 5, 5), w, 1, 720, true, true);
  t.Step();
  EXPECT_TRUE(Input::Held("MouseLeft"));
  // The flag is false again here: a release dropped along with the inspector's presses would leave
  // the button held.
  in.Handle(Mouse(SDL_MOUSEBUTTONUP, 5, 5), w, 1, 720, false, true);
  t.Step();
  EXPECT_FALSE(Input::Held("MouseLeft"));
}

TEST(SdlInputTest, TypingGoesToTheFocusedField) {
  TestWorld t;
  SceneObject* canvas = t.Create("Canvas");
  canvas->AddComponent<Canvas>();
  SceneObject* o = t.Create("Name", canvas);
  TextField* f = o->AddComponent<TextField>();
  f->Focus();
  SdlInput in;
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  // The accented letter is two bytes in UTF-8, so the single Backspace below has to remove both to
  // leave "Rig".
  std::strcpy(text.text.text, "Rig\xC3\xA9");  // "Rigé"
  in.Handle(text, t.world(), 1, 720, true, true);
  // No step is needed between these events, since the focused field's text changes inside Handle
  // itself.
  in.Handle(Key(SDL_KEYDOWN, SDLK_BACKSPACE), t.world(), 1, 720, true, true);
  EXPECT_EQ(f->text, "Rig");
  bool submitted = false;
  f->onSubmit.AddListener([&] { submitted = true; });
  in.Handle(Key(SDL_KEYDOWN, SDLK_RETURN), t.world(), 1, 720, true, true);
  EXPECT_TRUE(submitted);
}

TEST(SdlInputTest, SticksHoldTheirDirectionsUntilCentred) {
  TestWorld t;
  ASSERT_TRUE(ControlBindings::Load(t.world(), "data/controls.json"));
  SdlInput in;
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
  // SDL's stick axes run from -32768 to 32767, so this is about -0.92 of full travel, just past
  // the -0.9 checked below.
  e.caxis.value = -30000;
  in.Handle(e, t.world(), 1, 720, true, true);
  t.Step();
  EXPECT_TRUE(Input::Held("steer_left"));
  EXPECT_LT(Input::Axis("horizontal"), -0.9f);
  // Nearly centred but not zero: plain scaling would give about -0.003, so the exact 0.0 expected
  // below needs small values to be treated as rest.
  e.caxis.value = -100;
  in.Handle(e, t.world(), 1, 720, true, true);
  t.Step();
  EXPECT_FALSE(Input::Held("steer_left"));
  EXPECT_EQ(Input::Axis("horizontal"), 0.0f);
  e.caxis.axis = SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
  // Triggers report 0 to 32767, so this is about 0.61 of the pull, enough to count as held.
  e.caxis.value = 20000;
  in.Handle(e, t.world(), 1, 720, true, true);
  t.Step();
  EXPECT_TRUE(Input::Held("throttle"));
}

}  // namespace
}  // namespace rr::test
