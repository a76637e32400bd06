// Scripts: wrong lines are refused with their file and line, as the script is read where the
// line alone shows it and as the step runs otherwise; a last wait is waited out.
#include "Probes.hpp"
#include "platform/engine/core/InputState.hpp"
#include "platform/engine/core/Log.hpp"
#include "platform/engine/scene/SceneManager.hpp"
#include "platform/engine/scene/Script.hpp"
#include "platform/engine/scene/ScriptRunner.hpp"
#include "platform/engine/time/WallClock.hpp"
#include "support/TestWorld.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace rr::test {
namespace {

// Tests scripts in two stages: parsing, where a line is refused by its text alone, and running,
// where a step meets the world. The parse tests go through tables of lines and compare the message
// or the step that results. The run tests build a runner from text and alternate its BeforeFrame
// with a world step, so a script's effects are in place before the frame that sees them. A Counter
// on the object C serves as a trace: its count shows which steps were reached. Failures come in
// two sorts, bad lines and expectations that did not hold, and the tests keep them apart.
ScriptNames KnownControls() {
  ScriptNames names;
  names.isControl = [](std::string_view c) {
    // The transparent std::less<> lets the set be searched with a string_view directly; with the
    // default comparator, count would not accept one.
    static const std::set<std::string, std::less<>> known = {"W", "Space", "throttle"};
    return known.count(c) > 0;
  };
  return names;
}

TEST(ScriptParseTest, WrongLinesNameTheirFileAndLine) {
  struct Case {
    const char* line;
    const char* says;
  };
  // Each text is only the part of the message that matters, so several rows give a shortened form.
  // The numbers sit just past a limit where there is one: 277778 hours are 1,000,000,800 s, above
  // the 1e9 allowed, and 1e39 is more than a float can hold.
  const Case cases[] = {
      {"press Jump", "unknown control \"Jump\""},
      {"release thrust", "unknown control \"thrust\""},
      {"wait 9223372036854.7", "wait needs a number of seconds from 0 to 1e9"},
      {"wait 1e300", "wait needs a number of seconds from 0 to 1e9"},
      {"wait 1000000001", "wait needs a number of seconds from 0 to 1e9"},
      {"wait nan", "wait needs a number of seconds"},
      {"wait -1", "wait needs a number of seconds"},
      {"place Cube 1e39 0 0", "place needs numbers after the path"},
      {"place Cube 0 0 0 0 -1e39 0", "place needs numbers after the path"},
      {"place Cube 0 inf 0", "place needs numbers after the path"},
      {"wait-until open Door", "usage: wait-until active|inactive|still PATH [TIMEOUT]"},
      {"wait-until active", "usage: wait-until active|inactive|still PATH [TIMEOUT]"},
      {"wait-until active Door 1 2", "usage: wait-until active|inactive|still PATH [TIMEOUT]"},
      {"wait-until inactive Door -1", "wait-until needs a timeout in seconds from 0 to 1e9, not \"-1\""},
      {"wait-until active Door 1e10", "wait-until needs a timeout in seconds from 0 to 1e9"},
      {"wait-until active Door soon", "wait-until needs a timeout in seconds"},
      {"expect log", "usage: expect log \"TEXT\""},
      {"expect log \"\"", "expect log needs a text to look for"},
      {"expect log a b", "usage: expect log \"TEXT\""},
      {"expect scene", "usage: expect scene NAME"},
      {"expect scene main game", "usage: expect scene NAME"},
      {"move 10", "move needs a point X,Y in pixels, not \"10\""},
      {"move 10,", "move needs a point X,Y"},
      {"move 10,20,30", "move needs a point X,Y"},
      {"move 10 20", "usage: move X,Y"},
      {"move 1e39,0", "move needs a point X,Y"},
      {"drag 0,0 10,10", "usage: drag X1,Y1 X2,Y2 SECONDS"},
      {"drag 0,0 10;10 1", "drag needs two points X,Y in pixels, not \"0,0 10;10\""},
      {"drag 0,0 10,10 -0.5", "drag needs a number of seconds from 0 to 1e9, not \"-0.5\""},
      {"drag 0,0 10,10 nan", "drag needs a number of seconds"},
      {"wheel", "usage: wheel N"},
      {"wheel up", "wheel needs a number within +-3.4e38, not \"up\""},
      {"wheel 1e39", "wheel needs a number within +-3.4e38"},
      {"clock", "usage: clock +HH:MM:SS"},
      {"clock +01:00:00 +01:00:00", "usage: clock +HH:MM:SS"},
      {"clock 01:00:00",
       "clock needs an amount +HH:MM:SS (minutes and seconds below 60, at most 1e9 seconds), not "
       "\"01:00:00\""},
      {"clock -01:00:00", "clock needs an amount +HH:MM:SS"},
      {"clock +1:00:00", "clock needs an amount +HH:MM:SS"},
      {"clock +01:0:00", "clock needs an amount +HH:MM:SS"},
      {"clock +01:00:000", "clock needs an amount +HH:MM:SS"},
      {"clock +01:60:00", "clock needs an amount +HH:MM:SS"},
      {"clock +01:00:60", "clock needs an amount +HH:MM:SS"},
      {"clock +01-00-00", "clock needs an amount +HH:MM:SS"},
      {"clock +01:00", "clock needs an amount +HH:MM:SS"},
      {"clock +01:00:00:00", "clock needs an amount +HH:MM:SS"},
      {"clock +0x:00:00", "clock needs an amount +HH:MM:SS"},
      {"clock +277778:00:00", "clock needs an amount +HH:MM:SS"},  // past 1e9 s
      {"clock +99999999999999999999:00:00", "clock needs an amount +HH:MM:SS"},
      {"clock 3600", "clock needs an amount +HH:MM:SS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Script script;
    std::vector<std::string> errors;
    // The line under test stands between two good ones. That makes "bad.txt:2" a check of the line
    // count, and the single error shows that the neighbours were accepted.
    const std::string text = std::string("press W\n") + c.line + "\nwait 0.1\n";
    EXPECT_FALSE(Script::Parse(text, "bad.txt", script, errors, KnownControls()));
    ASSERT_EQ(errors.size(), 1u);
    // rfind with position 0 matches at the start of the string only, so this is a test for a
    // prefix.
    EXPECT_EQ(errors[0].rfind("bad.txt:2: ", 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find(c.says), std::string::npos) << errors[0];
  }
}

TEST(ScriptParseTest, LinesAtTheEdgesOfTheirRangesAreRead) {
  Script script;
  std::vector<std::string> errors;
  // The limits themselves are allowed: waits of 0 and 1e9, and coordinates just inside the range
  // of a float. The controls are names that KnownControls accepts.
  const char* text =
      "press W\nrelease throttle\npress Space\n"
      "wait 0\nwait 1e9\n"
      "place Cube 3.4e38 -3.4e38 0 0 0 0\n";
  EXPECT_TRUE(Script::Parse(text, "ok.txt", script, errors, KnownControls())) << (errors.empty() ? "" : errors[0]);
  EXPECT_EQ(script.steps.size(), 6u);
}

TEST(ScriptParseTest, MenuStepsReadTheirWords) {
  using K = ScriptStep::Kind;
  struct Case {
    const char* line;
    K kind;
    std::vector<std::string> args;
    double seconds;
    std::vector<double> numbers;
  };
  // args holds the words after the keyword, without quotes, while seconds and numbers hold what
  // was read from them. Points are laid out flat, so a drag from 100,200 to 300,400 gives four
  // numbers. A wait-until without a timeout takes the default. The longest clock amount is exactly
  // 1e9 s: 277777 hours are 999,997,200 s, and 46:40 adds the missing 2,800.
  const Case cases[] = {
      {"wait-until active Canvas/Panel", K::WaitUntilActive, {"Canvas/Panel"}, Script::kDefaultUntilSeconds, {}},
      {"wait-until inactive \"Level Assets\" 0", K::WaitUntilInactive, {"Level Assets"}, 0, {}},
      {"wait-until still Canvas/Panel 3", K::WaitUntilStill, {"Canvas/Panel"}, 3, {}},
      {"wait-until active Row(copy)[2] 1e9", K::WaitUntilActive, {"Row(copy)[2]"}, 1e9, {}},
      {"expect log \"Open URL: https://x\"", K::ExpectLog, {"Open URL: https://x"}, 0, {}},
      {"expect scene main", K::ExpectScene, {"main"}, 0, {}},
      {"move 0,1080", K::Move, {"0,1080"}, 0, {0, 1080}},
      {"move 12.5,-3", K::Move, {"12.5,-3"}, 0, {12.5, -3}},  // off screen: refused when it runs
      {"drag 100,200 300,400 0.5", K::Drag, {"100,200", "300,400", "0.5"}, 0.5, {100, 200, 300, 400}},
      {"drag 5,5 5,5 0", K::Drag, {"5,5", "5,5", "0"}, 0, {5, 5, 5, 5}},
      {"wheel -3", K::Wheel, {"-3"}, 0, {-3}},
      {"wheel 0.25", K::Wheel, {"0.25"}, 0, {0.25}},
      {"clock +00:00:00", K::Clock, {"+00:00:00"}, 0, {}},
      {"clock +30:00:00", K::Clock, {"+30:00:00"}, 30 * 3600, {}},
      {"clock +49:05:09", K::Clock, {"+49:05:09"}, 49 * 3600 + 5 * 60 + 9, {}},
      {"clock +0001:59:59", K::Clock, {"+0001:59:59"}, 7199, {}},
      {"clock +277777:46:40", K::Clock, {"+277777:46:40"}, 1e9, {}},  // the longest
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Script script;
    std::vector<std::string> errors;
    // The streamed errors[0] is evaluated only when the assertion fails, so the empty list of a
    // successful parse is not indexed.
    ASSERT_TRUE(Script::Parse(c.line, "ok.txt", script, errors)) << errors[0];
    ASSERT_EQ(script.steps.size(), 1u);
    const ScriptStep& s = script.steps[0];
    EXPECT_EQ(s.kind, c.kind);
    EXPECT_EQ(s.args, c.args);
    EXPECT_EQ(s.seconds, c.seconds);
    EXPECT_EQ(s.numbers, c.numbers);
  }
}

TEST(ScriptParseTest, AFolderIsNotAScript) {
  TempDir dir;
  Script script;
  std::vector<std::string> errors;
  // The path of an existing folder, so the refusal must come from what it is and not from a
  // missing file.
  const std::string path = dir.Path().string();
  EXPECT_FALSE(Script::Load(path, script, errors));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], path + ": is a folder, not a script");
  EXPECT_TRUE(script.steps.empty());
}

// Runs scripts against a world whose object C has a Counter. The runner works on this world, so a
// test can read the count, the input or the clock between frames.
class ScriptRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterProbes();
    counter = t.Add<Counter>(t.Create("C"));
  }
  ScriptRunner Runner(const std::string& text) {
    Script script;
    std::vector<std::string> errors;
    // EXPECT and not ASSERT, because googletest's ASSERT macros return without a value and can't
    // be used in a function that returns one. A bad script is reported and the runner is still
    // built.
    EXPECT_TRUE(Script::Parse(text, "run.txt", script, errors)) << (errors.empty() ? "" : errors[0]);
    ScriptRunner r(t.world(), std::move(script));
    // Swallows what the runner would print, to keep the test's output short.
    r.out = [](const std::string&) {};
    return r;
  }
  // Frames as the program runs them: steps before each frame, until the script is over.
  int RunToEnd(ScriptRunner& r, int limit = 1000) {
    int frames = 0;
    // The check for the end comes before the step, so the result counts only frames that really
    // ran. The limit stops a script that never ends.
    for (; frames < limit; ++frames) {
      r.BeforeFrame();
      if (r.Failed() || r.QuitRequested() || r.Finished()) break;
      t.Step();
    }
    return frames;
  }
  TestWorld t;
  Counter* counter = nullptr;
};

TEST_F(ScriptRunTest, ALastWaitIsWaitedOut) {
  // The call takes no frame of its own, so the five frames all belong to the wait. A runner that
  // finished as soon as it began its last step would give a smaller count.
  ScriptRunner r = Runner("call C Counter Increment\nwait 0.1\n");
  EXPECT_EQ(RunToEnd(r), 5);  // 0.1 s of 20 ms frames
  EXPECT_FALSE(r.Failed());
  EXPECT_EQ(counter->count, 1);
}

TEST_F(ScriptRunTest, LinesWrongOnlyWhenTheyRunAreBadLines) {
  struct Case {
    const char* line;
    const char* says;
  };
  // These lines parse, because only the world knows the types, operations, fields and screen size.
  // The values lie just outside: 2147483648 is one more than an int holds, and 1921 and 1081 are
  // one pixel past the screen, whose edge at 1920,1080 still counts as on it.
  const Case cases[] = {
      {"call C Counter Nope", "run.txt:2: Counter has no operation \"Nope\""},
      {"call C Nothing Increment", "run.txt:2: unknown component type Nothing"},
      {"call C Counter Add 1e300", "run.txt:2: Add takes a whole number from -2147483648 to 2147483647, not \"1e300\""},
      {"call C Counter Add 2147483648", "run.txt:2: Add takes a whole number"},
      {"call C Counter Add 1.5", "run.txt:2: Add takes a whole number"},
      {"call C Counter Add", "run.txt:2: Add takes a "},
      {"call C Counter Increment 3", "run.txt:2: Increment takes no argument"},
      {"expect field C Counter.nothing 1", "run.txt:2: Counter has no field \"nothing\""},
      // The test screen is 1920 x 1080; points count from its top-left corner.
      {"move 1921,0", "run.txt:2: 1921,0 is off the 1920x1080 screen"},
      {"move 0,-1", "run.txt:2: 0,-1 is off the 1920x1080 screen"},
      {"drag 0,0 10,1081 1", "run.txt:2: 10,1081 is off the 1920x1080 screen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // The cases share one Counter, so each starts it from zero.
    counter->count = 0;
    ScriptRunner r = Runner(std::string("wait 0.02\n") + c.line + "\ncall C Counter Increment\n");
    RunToEnd(r);
    EXPECT_TRUE(r.Failed());
    EXPECT_TRUE(r.BadLine());
    EXPECT_EQ(r.Failure().rfind(c.says, 0), 0u) << r.Failure();
    EXPECT_EQ(counter->count, 0);  // nothing reached the component, and the run stopped there
  }
}

TEST_F(ScriptRunTest, AFailedExpectationOrAMissingObjectIsNoBadLine) {
  // Both lines are well formed and name known types, fields and operations; it is the state of the
  // world that lets them down. So the script fails without being called a bad line.
  for (const char* line : {"expect field C Counter.count 5", "call Missing Counter Increment"}) {
    SCOPED_TRACE(line);
    ScriptRunner r = Runner(line);
    RunToEnd(r);
    EXPECT_TRUE(r.Failed());
    EXPECT_FALSE(r.BadLine());
    EXPECT_EQ(r.Failure().rfind("run.txt:1: ", 0), 0u) << r.Failure();
  }
}

TEST_F(ScriptRunTest, WaitUntilGoesOnInTheFirstStepAfterTheObjectChanges) {
  SceneObject* door = t.Create("Door");
  door->SetActive(false);
  int frames = 0;
  // The Probe counts its own updates and moves the door in the middle of a frame, which is how
  // game code would change it under a waiting script.
  t.Add<Probe>(t.Create("Opener"))->onUpdate = [&](Probe&) {
    ++frames;
    if (frames == 5) door->SetActive(true);
    if (frames == 9) door->SetActive(false);
  };
  ScriptRunner r = Runner(
      "wait-until active Door 1\ncall C Counter Increment\nwait-until inactive Door\ncall C Counter Increment\n"
      "wait-until inactive Door 0\n");  // already so: no frame passes
  std::vector<int> countAfterFrame;
  for (int f = 0; f < 100 && !r.Finished() && !r.Failed(); ++f) {
    r.BeforeFrame();
    // Read after the script's steps and before the frame, so entry f is the count with f frames
    // done. The door opens in the 5th frame, which makes entry 5 the first 1; it closes in the
    // 9th, which makes entry 9 the 2. The last wait-until ends in that same BeforeFrame, or there
    // would be an eleventh entry.
    countAfterFrame.push_back(counter->count);
    t.Step();
  }
  EXPECT_FALSE(r.Failed()) << r.Failure();
  // Opened in the 5th frame, closed in the 9th: each call runs before the next frame.
  EXPECT_EQ(countAfterFrame, (std::vector<int>{0, 0, 0, 0, 0, 1, 1, 1, 1, 2}));
}

TEST_F(ScriptRunTest, WaitUntilFailsOnceItsTimeoutHasPassed) {
  t.Create("Door")->SetActive(false);
  struct Case {
    const char* line;
    int64_t timeoutUs;
    const char* says;
  };
  // The second case adds a hint to its message because the object doesn't exist, and the wait
  // still runs for its whole timeout. The third has a timeout of 0 and an object that stays
  // active, so it fails without waiting.
  const Case cases[] = {
      {"wait-until active Door 0.1", 100000, "run.txt:1: Door did not become active within 0.1 s"},
      {"wait-until active Nobody 0.05", 50000,
       "run.txt:1: Nobody did not become active within 0.05 s (there is no such object)"},
      {"wait-until inactive C 0", 0, "run.txt:1: C did not become inactive within 0 s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    counter->count = 0;
    // The world's clock runs on from case to case, so each wait is measured from its own start.
    const int64_t start = t.world().Clock().realUs;
    ScriptRunner r = Runner(std::string(c.line) + "\ncall C Counter Increment\n");
    RunToEnd(r);
    ASSERT_TRUE(r.Failed());
    EXPECT_FALSE(r.BadLine());
    EXPECT_EQ(r.Failure(), c.says);
    // The script looks at the clock between frames, so it can only notice the timeout at the end
    // of a 20 ms frame: 0.05 s is noticed after 60,000 microseconds, and 0.1 s after exactly
    // 100,000.
    const int64_t waited = t.world().Clock().realUs - start;
    EXPECT_GE(waited, c.timeoutUs);
    EXPECT_LT(waited, c.timeoutUs + 20000);  // within the frame that reached it
    EXPECT_EQ(counter->count, 0);
  }
}

TEST_F(ScriptRunTest, ExpectLogLooksAtLinesLoggedSinceTheScriptStarted) {
  // Logged before any runner exists, which is what the fourth case looks for and must not find.
  Log::Info("Said before the script");
  int frames = 0;
  t.Add<Probe>(t.Create("Talker"))->onUpdate = [&](Probe&) {
    // Compares for equality, so one line is logged in each case, in its third frame.
    if (++frames == 3) Log::Warn("Door opened at frame {}", frames);
  };
  struct Case {
    const char* line;
    const char* fails;  // empty: passes
  };
  // The search takes any part of a line and minds upper and lower case, so "door opened" is not
  // found although "Door opened" was logged.
  const Case cases[] = {
      {"expect log \"Door opened\"", ""},
      {"expect log \"at frame 3\"", ""},
      {"expect log \"Door opened at frame 3\"", ""},
      {"expect log \"Said before the script\"",
       "run.txt:2: no line containing \"Said before the script\" was logged since the script started"},
      {"expect log \"door opened\"", "run.txt:2: no line containing \"door opened\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Starting the count again makes the Talker log once more after the new runner is built.
    // Without this, later cases would find only a line older than their script.
    frames = 0;
    ScriptRunner r = Runner(std::string("wait 0.1\n") + c.line + "\n");
    RunToEnd(r);
    // An empty text means that the case should pass, so the script must fail exactly when there is
    // a text.
    EXPECT_EQ(r.Failed(), *c.fails != 0);
    // An empty prefix matches every string, so this line only tests the failing cases; the one
    // above covers the others.
    EXPECT_EQ(r.Failure().rfind(c.fails, 0), 0u) << r.Failure();
  }
}

TEST_F(ScriptRunTest, ExpectLogSeesALineOfTheSameFrame) {
  ScriptRunner r = Runner("expect log \"just now\"\n");
  // The runner already exists here but hasn't run a step, so the log counts from the runner's
  // creation and not from its first frame.
  Log::Info("Logged just now, with no frame since");
  r.BeforeFrame();
  EXPECT_FALSE(r.Failed()) << r.Failure();
}

TEST_F(ScriptRunTest, ExpectSceneNamesTheActiveScene) {
  // Gives the active scene a known name without a file, as the expectation compares names only.
  ASSERT_TRUE(t.world().Scenes().LoadNowFromText("menu", R"({ "objects": [] })"));
  ScriptRunner good = Runner("expect scene menu\n");
  RunToEnd(good);
  EXPECT_FALSE(good.Failed()) << good.Failure();
  ScriptRunner bad = Runner("expect scene game\n");
  RunToEnd(bad);
  EXPECT_EQ(bad.Failure(), "run.txt:1: expected the scene \"game\", found \"menu\"");
  EXPECT_FALSE(bad.BadLine());
}

TEST_F(ScriptRunTest, PointerStepsReachTheInputLikeTheMouse) {
  InputState& in = t.world().Input();
  // Steps that take no time run together: the move and the wheel both reach the first frame, and
  // the first wait separates them from the second move.
  ScriptRunner r = Runner("move 100,200\nwheel -2\nwait 0.02\nmove 1920,1080\nwait 0.02\n");
  r.BeforeFrame();
  t.Step();
  // Scripts count y down from the top, so 200 becomes 1080 - 200 = 880.
  EXPECT_EQ(in.MousePosition(), (Vec2{100, 880}));  // the input counts y up from the bottom
  EXPECT_EQ(in.Scroll(), -2);
  r.BeforeFrame();
  t.Step();
  // The bottom right corner itself is accepted, and its y becomes 1080 - 1080 = 0.
  EXPECT_EQ(in.MousePosition(), (Vec2{1920, 0}));
  EXPECT_EQ(in.Scroll(), 0);  // a wheel turn lasts one frame
}

TEST_F(ScriptRunTest, ADragHoldsTheButtonFromItsFirstPointToItsLast) {
  InputState& in = t.world().Input();
  ScriptRunner r = Runner("drag 100,80 200,80 0.06\ncall C Counter Increment\n");
  // One frame as the input and the counter show it. The defaulted comparison lets a whole run be
  // checked as one list.
  struct Seen {
    float x;
    bool held;
    int count;
    bool operator==(const Seen&) const = default;
  };
  std::vector<Seen> seen;
  for (int f = 0; f < 100 && !r.Finished() && !r.Failed(); ++f) {
    r.BeforeFrame();
    t.Step();
    // Taken after the step, so the pointer is what that frame saw, while the count is what the
    // script had reached before it.
    seen.push_back({in.MousePosition().x, in.Held("MouseLeft"), counter->count});
  }
  EXPECT_FALSE(r.Failed()) << r.Failure();
  // The press stays at the first point while the pointer moves on; its y is 1080 - 80 = 1000.
  EXPECT_EQ(in.MousePressPosition(), (Vec2{100, 1000}));
  // Pressed at the start, a third of the way per 20 ms frame, released at the end; the next
  // step runs only after the frame of the release.
  ASSERT_EQ(seen.size(), 5u);
  // 0.06 s are three frames of 20 ms, so each covers a third of the 100 pixels: about 133.3 here
  // and 166.7 in the next.
  EXPECT_FLOAT_EQ(seen[1].x, 100 + 100.0f / 3);
  EXPECT_FLOAT_EQ(seen[2].x, 100 + 200.0f / 3);
  // The two positions in between are not exact floats and were just checked with a tolerance.
  // Setting them to 0 lets the exact comparison below cover everything else.
  seen[1].x = seen[2].x = 0;
  EXPECT_EQ(seen, (std::vector<Seen>{{100, true, 0}, {0, true, 0}, {0, true, 0}, {200, false, 0}, {200, false, 1}}));
}

TEST_F(ScriptRunTest, AClockStepMovesTheWallClockForwardWhenItRuns) {
  // A fixed start makes the dates below independent of the day the test runs.
  WallClock::StartAt(*WallClock::Parse("2026-03-01 10:00:00"));
  // Two seconds of waiting and 30 hours lead from 10:00:00 to 16:00:02 the next day, which the
  // logged line has to show. One more second and 49 hours then give 17:00:03 on March 4.
  ScriptRunner r = Runner(
      "wait 2\nclock +30:00:00\nexpect log \"Wall clock: moved to 2026-03-02 16:00:02\"\n"
      "wait 1\nclock +49:00:00\n");
  RunToEnd(r);
  EXPECT_FALSE(r.Failed()) << r.Failure();
  EXPECT_TRUE(r.Finished());
  // The clock ran with the script's three seconds of waits as well as its moves.
  EXPECT_EQ(WallClock::Format(WallClock::Now()), "2026-03-04 17:00:03");
}

TEST_F(ScriptRunTest, WholeNumbersAtTheEdgesOfAnIntReachTheOperation) {
  // The sum goes 2147483647, then -1, then 2, so it never leaves the range of an int. Rounding of
  // either limit on the way would change the result, and 3.0 counts as a whole number despite its
  // decimal point.
  ScriptRunner r = Runner("call C Counter Add 2147483647\ncall C Counter Add -2147483648\ncall C Counter Add 3.0\n");
  RunToEnd(r);
  EXPECT_FALSE(r.Failed()) << r.Failure();
  EXPECT_EQ(counter->count, 2);
}

}  // namespace
}  // namespace rr::test
