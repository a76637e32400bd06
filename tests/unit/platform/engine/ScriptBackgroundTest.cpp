// The script steps for the application's background and the ad on screen.
#include "platform/engine/core/World.hpp"
#include "platform/engine/scene/Script.hpp"
#include "platform/engine/scene/ScriptRunner.hpp"
#include "platform/engine/time/Clock.hpp"
#include "support/TestWorld.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace rr {
namespace {

// Covers two script steps: one that suspends the game for a number of seconds, and one that closes
// an ad through a callback set by the host. Faulty lines must be refused at parsing, with exactly
// one error each. The run then adds up the suspended frames and ends in the failure of the close
// step.
TEST(ScriptBackground, WrongLinesAreRefusedWithTheirUsage) {
  for (const char* line : {"background", "background soon", "background -1", "sdk", "sdk open", "sdk close now"}) {
    Script script;
    std::vector<std::string> errors;
    EXPECT_FALSE(Script::Parse(line, "s.txt", script, errors)) << line;
    ASSERT_EQ(errors.size(), 1u) << line;
    EXPECT_THAT(errors[0], ::testing::StartsWith("s.txt:1: ")) << line;
  }
}

TEST(ScriptBackground, BackgroundSuspendsTheGameForItsSecondsAndSdkCloseNeedsAnAdOnScreen) {
  test::TestWorld t;
  Script script;
  std::vector<std::string> errors;
  ASSERT_TRUE(Script::Parse("wait 0.1\nbackground 2\nsdk close\n", "s.txt", script, errors));
  ScriptRunner r(t.world(), std::move(script));
  int closes = 0;
  // Refuses only the first call, so a runner that tried again would succeed and the check for a
  // failure would catch it.
  r.sdkClose = [&](std::string& why) {
    why = "no full-screen ad on screen";
    return ++closes > 1;
  };
  double suspendedFor = 0;
  // 300 frames are 6 s, well above the 2.1 s the script needs; the limit only stops a run that
  // hangs.
  for (int i = 0; i < 300 && !r.Failed() && !r.Finished(); ++i) {
    r.BeforeFrame();
    if (t.world().Suspended()) suspendedFor += 0.02;
    t.Step();
  }
  // Time is counted in whole frames of 0.02 s, so the sum may be one frame off.
  EXPECT_NEAR(suspendedFor, 2.0, 0.021);
  EXPECT_FALSE(t.world().Suspended());
  ASSERT_TRUE(r.Failed());
  EXPECT_THAT(r.Failure(), ::testing::HasSubstr("sdk close: no full-screen ad on screen"));
}

}  // namespace
}  // namespace rr
