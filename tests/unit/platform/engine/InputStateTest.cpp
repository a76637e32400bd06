// Pointer and analog input: touches by id, the mouse standing in for one touch, a touch that
// begins and ends within one frame, axes from keys and from analog values; a captured key that
// counts as nothing, and actions toggled by their presses.
#include "platform/engine/core/InputState.hpp"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace rr::test
