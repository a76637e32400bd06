// Pointer and analog input: touches by id, the mouse standing in for one touch, a touch that
// begins and ends within one frame, axes from keys and from analog values; a captured key that
// counts as nothing, and actions toggled by their presses.
#include "platform/engine/core/InputState.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace rr::test {
namespace {

TEST(InputStateTest, TouchesKeepTheirIdsAndShortTapsAreSeenWhole) {
  InputState in;
  in.QueueTouchBegin(7, {10, 10});
  in.QueueTouchBegin(2, {50, 50});
  in.BeginFrame();
  auto touches = in.Touches();
  ASSERT_EQ(touches.size(), 2u);
  EXPECT_EQ(touches[0].id, 2);  // in id order
  EXPECT_EQ(touches[1].phase, TouchPhase::Began);

  in.QueueTouchMove(7, {15, 12});
  in.QueueTouchEnd(2);
  in.BeginFrame();
  touches = in.Touches();
  EXPECT_EQ(touches[0].phase, TouchPhase::Ended);
  EXPECT_EQ(touches[1].phase, TouchPhase::Moved);
  EXPECT_EQ(touches[1].delta, (Vec2{5, 2}));
  EXPECT_EQ(touches[1].startPosition, (Vec2{10, 10}));
  in.BeginFrame();
  ASSERT_EQ(in.Touches().size(), 1u);
  EXPECT_EQ(in.Touches()[0].phase, TouchPhase::Stationary);

  // Begun and ended before the frame: begun in this frame, ended in the next.
  in.QueueTouchBegin(9, {1, 1});
  in.QueueTouchEnd(9);
  in.QueuePress("Space");
  in.BeginFrame();
  EXPECT_EQ(in.Touches().back().phase, TouchPhase::Began);
  EXPECT_FALSE(in.Held("Space"));  // it waits behind the touch's end
  in.BeginFrame();
  EXPECT_EQ(in.Touches().back().phase, TouchPhase::Ended);
  EXPECT_TRUE(in.PressedThisFrame("Space"));
}

TEST(InputStateTest, MouseStandsInForOneTouch) {
  InputState in;
  in.QueueMouseMove({100, 200});
  in.QueuePress("MouseLeft");
  in.BeginFrame();
  ASSERT_EQ(in.Touches().size(), 1u);
  EXPECT_EQ(in.Touches()[0].phase, TouchPhase::Began);
  EXPECT_EQ(in.Touches()[0].position, (Vec2{100, 200}));
  in.QueueMouseMove({130, 200});
  in.BeginFrame();
  EXPECT_EQ(in.Touches()[0].phase, TouchPhase::Moved);
  EXPECT_EQ(in.Touches()[0].delta, (Vec2{30, 0}));
  EXPECT_EQ(in.Axis("mouse_x"), 30);
  in.QueueRelease("MouseLeft");
  in.BeginFrame();
  EXPECT_EQ(in.Touches()[0].phase, TouchPhase::Ended);
  in.BeginFrame();
  EXPECT_TRUE(in.Touches().empty());

  // A click within one frame is a touch that begins, then ends next frame.
  in.QueuePress("MouseLeft");
  in.QueueRelease("MouseLeft");
  in.BeginFrame();
  EXPECT_EQ(in.Touches()[0].phase, TouchPhase::Began);
  in.BeginFrame();
  EXPECT_EQ(in.Touches()[0].phase, TouchPhase::Ended);

  // A real touch hides the stand-in.
  in.QueuePress("MouseLeft");
  in.QueueTouchBegin(0, {5, 5});
  in.BeginFrame();
  ASSERT_EQ(in.Touches().size(), 1u);
  EXPECT_EQ(in.Touches()[0].position, (Vec2{5, 5}));
}

TEST(InputStateTest, AxesFromKeysAnalogValuesAndTheWheel) {
  InputState in;
  in.QueuePress("D");
  in.BeginFrame();
  EXPECT_EQ(in.Axis("horizontal"), 1);
  in.QueuePress("A");
  in.BeginFrame();
  EXPECT_EQ(in.Axis("horizontal"), 0);
  in.QueueAxis("horizontal", -0.4f);
  in.QueueScroll(2);
  in.QueueScroll(-0.5f);
  in.BeginFrame();
  EXPECT_FLOAT_EQ(in.Axis("horizontal"), -0.4f);
  EXPECT_FLOAT_EQ(in.Axis("scroll"), 1.5f);
  in.BeginFrame();
  EXPECT_EQ(in.Axis("scroll"), 0);
  in.BindAxis("pad_turn", "PadLeft", "PadRight");
  in.QueuePress("PadLeft");
  in.BeginFrame();
  EXPECT_EQ(in.Axis("pad_turn"), -1);
  in.SetController(1, "Pad");
  EXPECT_EQ(in.Controllers().at(1), "Pad");
}

// The HUD shows its on-screen pedals only to touch players, so the last device must follow
// what was really used: a light stick drift or a mouse-emulated touch does not count.
TEST(InputStateTest, TheLastDeviceFollowsWhatWasUsed) {
  struct Step {
    const char* what;
    void (*act)(InputState&);
    InputDevice then;
  };
  const Step steps[] = {
      {"nothing yet", [](InputState&) {}, InputDevice::KeyboardMouse},
      {"a finger", [](InputState& in) { in.QueueTouchBegin(3, {5, 5}); }, InputDevice::Touch},
      {"its lift", [](InputState& in) { in.QueueTouchEnd(3); }, InputDevice::Touch},
      {"a pad button", [](InputState& in) { in.QueuePress("PadA"); }, InputDevice::Controller},
      {"a key", [](InputState& in) { in.QueuePress("W"); }, InputDevice::KeyboardMouse},
      {"stick drift", [](InputState& in) { in.QueueAxis("PadLeftX", 0.2f); }, InputDevice::KeyboardMouse},
      {"a stick push", [](InputState& in) { in.QueueAxis("PadLeftX", -0.9f); }, InputDevice::Controller},
      {"a mouse click", [](InputState& in) { in.QueuePress("MouseLeft"); }, InputDevice::KeyboardMouse},
      {"a key release", [](InputState& in) { in.QueueRelease("W"); }, InputDevice::KeyboardMouse},
  };
  InputState in;
  for (const Step& s : steps) {
    s.act(in);
    in.BeginFrame();
    in.BeginFrame();
    EXPECT_EQ(in.LastDevice(), s.then) << s.what;
  }
}

TEST(InputStateTest, ACapturedControlIsTakenOnceAndDrivesNothing) {
  InputState in;
  in.Bind("W", "throttle");
  in.BeginCapture();
  in.QueuePress("MouseLeft");  // the click that asked for the capture is not taken
  in.QueuePress("W");
  in.BeginFrame();
  EXPECT_FALSE(in.Capturing());
  EXPECT_TRUE(in.Held("MouseLeft"));
  EXPECT_FALSE(in.Held("throttle"));
  EXPECT_FALSE(in.PressedThisFrame("W"));
  EXPECT_EQ(in.TakeCaptured(), "W");
  EXPECT_EQ(in.TakeCaptured(), "");
  in.QueueRelease("W");
  in.BeginFrame();
  EXPECT_FALSE(in.ReleasedThisFrame("throttle"));
  // The next press counts again; a cancelled capture takes nothing.
  in.BeginCapture();
  in.CancelCapture();
  in.QueuePress("W");
  in.BeginFrame();
  EXPECT_TRUE(in.PressedThisFrame("throttle"));
  EXPECT_EQ(in.TakeCaptured(), "");
}

TEST(InputStateTest, AToggledActionFlipsOnEachPress) {
  InputState in;
  in.Bind("Space", "handbrake");
  in.Bind("PadX", "handbrake");
  in.SetToggled("handbrake", true);
  auto tap = [&](const char* c) {
    in.QueuePress(c);
    in.BeginFrame();
    const bool pressed = in.PressedThisFrame("handbrake"), released = in.ReleasedThisFrame("handbrake");
    in.QueueRelease(c);
    in.BeginFrame();
    return std::pair{pressed, released};
  };
  EXPECT_EQ(tap("Space"), std::pair(true, false));
  EXPECT_TRUE(in.Held("handbrake"));  // the key is up, the action stays on
  in.BeginFrame();
  EXPECT_FALSE(in.PressedThisFrame("handbrake"));
  EXPECT_EQ(tap("PadX"), std::pair(false, true));  // any of its controls turns it off
  EXPECT_FALSE(in.Held("handbrake"));
  tap("Space");
  in.ReleaseAll();
  EXPECT_FALSE(in.Held("handbrake"));
  // Switched off, the action follows its keys again.
  in.SetToggled("handbrake", false);
  in.QueuePress("Space");
  in.BeginFrame();
  EXPECT_TRUE(in.Held("handbrake"));
  in.QueueRelease("Space");
  in.BeginFrame();
  EXPECT_FALSE(in.Held("handbrake"));
}

// One pad button pauses on a tap and restarts on a hold of a second: the hold must not also
// pause, and the tap is seen whole even when pressed and released within one frame.
TEST(InputStateTest, ALongPressIsItsOwnControlAndATapIsSeenWhenItEnds) {
  struct Press {
    const char* what;
    int downFrame, upFrame;  // 20 ms frames; equal: both in one frame
    int tapFrame;            // the frame "back" is pressed, -1 for none
    int longFrame;           // the frame "restart" is pressed, -1 for none
  };
  const Press presses[] = {
      {"a tap", 2, 10, 10, -1},
      {"a tap within one frame", 2, 2, 2, -1},
      {"just short of a second", 2, 51, 51, -1},
      {"a second", 2, 60, -1, 52},
      {"held on and on", 2, 400, -1, 52},
  };
  for (const Press& p : presses) {
    InputState in;
    in.Bind("PadStart", "back");
    in.Bind("PadStartHold", "restart");
    in.AddLongPress("PadStart", "PadStartHold", 1'000'000);
    std::vector<int> backs, restarts, restartReleases;
    for (int f = 0; f < 420; ++f) {
      if (f == p.downFrame) in.QueuePress("PadStart");
      if (f == p.upFrame) in.QueueRelease("PadStart");
      in.BeginFrame(int64_t(f) * 20'000);
      if (in.PressedThisFrame("back")) backs.push_back(f);
      if (in.PressedThisFrame("restart")) restarts.push_back(f);
      if (in.ReleasedThisFrame("restart")) restartReleases.push_back(f);
      if (f == p.tapFrame + 1) {
        EXPECT_FALSE(in.Held("back")) << p.what << ": the tap ends the frame after";
      }
    }
    EXPECT_EQ(backs, p.tapFrame < 0 ? std::vector<int>{} : std::vector<int>{p.tapFrame}) << p.what;
    EXPECT_EQ(restarts, p.longFrame < 0 ? std::vector<int>{} : std::vector<int>{p.longFrame}) << p.what;
    EXPECT_EQ(restartReleases, p.longFrame < 0 ? std::vector<int>{} : std::vector<int>{p.upFrame}) << p.what;
    EXPECT_EQ(in.LastDevice(), InputDevice::Controller) << p.what;
  }
  // Let go with everything else (the window lost the focus): no tap, and the next press is new.
  InputState in;
  in.Bind("PadStart", "back");
  in.AddLongPress("PadStart", "PadStartHold", 1'000'000);
  in.QueuePress("PadStart");
  in.BeginFrame(0);
  in.ReleaseAll();
  in.BeginFrame(20'000);
  in.BeginFrame(40'000);
  EXPECT_FALSE(in.Held("back"));
  EXPECT_FALSE(in.PressedThisFrame("back"));
  in.QueuePress("PadStart");
  in.QueueRelease("PadStart");
  in.BeginFrame(60'000);
  EXPECT_TRUE(in.PressedThisFrame("back"));
}

}  // namespace
}  // namespace rr::test
