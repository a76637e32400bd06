// Vibration felt on a game controller, as a player with a pad plugged in meets it: a virtual
// SDL controller with a rumble motor is attached and opened the way the desktop front end
// opens any pad, the vibration service's output goes to its rumble as in a windowed run, and
// Home from the pause panel and a camera shake must make it rumble, unless vibration is Off.
#include "core/SavedProgress.hpp"
#include "gameplay/GameManager.hpp"
#include "menus/Settings.hpp"
#include "platform/engine/scene/SceneManager.hpp"
#include "platform/render/SdlInput.hpp"
#include "platform/services/Vibration.hpp"
#include "presentation/LoadingManager.hpp"
#include "support/TestWorld.hpp"
#include "vehicle/ShakeCamera.hpp"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

namespace {

using rr::test::TestWorld;

struct Motor {
  int calls = 0;
  Uint16 low = 0, high = 0;
};

int RecordRumble(void* userdata, Uint16 low, Uint16 high) {
  auto* m = static_cast<Motor*>(userdata);
  ++m->calls;
  m->low = low;
  m->high = high;
  return 0;
}

TEST(ControllerRumbleTest, HomeAndACameraShakeRumbleAPluggedInPadUnlessVibrationIsOff) {
  for (int setting : {0, 1, 2}) {  // Standard, Long, Off
    SCOPED_TRACE(setting);
    TestWorld t{rr::test::TestWorldOptions{.realAssets = false}};
    t.WriteAsset("scenes/main.json", R"({ "objects": [ { "name": "Menu" } ] })");
    t.world().Scenes().SetBuild({{"main", "scenes/main.json"}});
    rr::SdlInput input;
    input.Init(t.dir().Path().string());
    Motor motor;
    SDL_VirtualJoystickDesc pad{};
    pad.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    pad.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    pad.naxes = SDL_CONTROLLER_AXIS_MAX;
    pad.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    pad.name = "Virtual pad";
    pad.userdata = &motor;
    pad.Rumble = &RecordRumble;
    const int index = SDL_JoystickAttachVirtualEx(&pad);
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_PumpEvents();
    for (SDL_Event e; SDL_PollEvent(&e);) input.Handle(e, t.world(), 1, 1080, true, true);
    ASSERT_EQ(input.ControllerCount(), 1);
    EXPECT_TRUE(t.log().Contains("Game controller connected: Virtual pad"));
    rr::Vibration::SetOutput([&input](int ms) { input.Vibrate(1.0f, ms); });

    // The settings panel's choice, as the player makes it.
    t.Create("Settings")->AddComponent<Settings>()->Dropdown_ChangeVibration(setting);
    const bool felt = setting != 2;

    GameManager* gm = t.Create("HUDController")->AddComponent<GameManager>();
    rr::SceneObject* loading = t.Create("Loading");
    gm->loadingPanel = loading->AddComponent<LoadingManager>();
    loading->SetActive(false);
    t.Step(1);
    rr::Vibration::ClearRecord();
    gm->GoToMainMenu();
    EXPECT_EQ(motor.calls > 0, felt);
    if (felt) {
      EXPECT_EQ(motor.low, 0xFFFF);
    }
    EXPECT_EQ(rr::Vibration::Record(), felt ? std::vector<int>{setting == 1 ? 200 : rr::Vibration::kStandardMs}
                                            : std::vector<int>{});

    rr::Vibration::Cancel();  // a cancel stops the motor
    if (felt) {
      EXPECT_EQ(motor.low, 0);
    }

    motor = {};
    rr::SceneObject* camera = t.Create("Camera");
    camera->SetActive(false);
    camera->AddComponent<ShakeCamera>();
    camera->SetActive(true);
    EXPECT_EQ(motor.calls > 0, felt);

    rr::Vibration::SetOutput(nullptr);
    rr::Vibration::SetEnabled(true);
    SDL_JoystickDetachVirtual(index);
  }
}

}  // namespace
