// Scripts: wrong lines are refused with their file and line, as the script is read where the
// line alone shows it and as the step runs otherwise; a last wait is waited out.
#include "Probes.hpp"
#include "platform/engine/scene/Script.hpp"
#include "platform/engine/scene/ScriptRunner.hpp"
#include "support/TestWorld.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace rr::test {
namespace {

ScriptNames KnownControls() {
  ScriptNames names;
  names.isControl = [](std::string_view c) {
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Script script;
    std::vector<std::string> errors;
    const std::string text = std::string("press W\n") + c.line + "\nwait 0.1\n";
    EXPECT_FALSE(Script::Parse(text, "bad.txt", script, errors, KnownControls()));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("bad.txt:2: ", 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find(c.says), std::string::npos) << errors[0];
  }
}

TEST(ScriptParseTest, LinesAtTheEdgesOfTheirRangesAreRead) {
  Script script;
  std::vector<std::string> errors;
  const char* text =
      "press W\nrelease throttle\npress Space\n"
      "wait 0\nwait 1e9\n"
      "place Cube 3.4e38 -3.4e38 0 0 0 0\n";
  EXPECT_TRUE(Script::Parse(text, "ok.txt", script, errors, KnownControls())) << (errors.empty() ? "" : errors[0]);
  EXPECT_EQ(script.steps.size(), 6u);
}

TEST(ScriptParseTest, AFolderIsNotAScript) {
  TempDir dir;
  Script script;
  std::vector<std::string> errors;
  const std::string path = dir.Path().string();
  EXPECT_FALSE(Script::Load(path, script, errors));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], path + ": is a folder, not a script");
  EXPECT_TRUE(script.steps.empty());
}

class ScriptRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterProbes();
    counter = t.Add<Counter>(t.Create("C"));
  }
  ScriptRunner Runner(const std::string& text) {
    Script script;
    std::vector<std::string> errors;
    EXPECT_TRUE(Script::Parse(text, "run.txt", script, errors)) << (errors.empty() ? "" : errors[0]);
    ScriptRunner r(t.world(), std::move(script));
    r.out = [](const std::string&) {};
    return r;
  }
  // Frames as the program runs them: steps before each frame, until the script is over.
  int RunToEnd(ScriptRunner& r, int limit = 1000) {
    int frames = 0;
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
  const Case cases[] = {
      {"call C Counter Nope", "run.txt:2: Counter has no operation \"Nope\""},
      {"call C Nothing Increment", "run.txt:2: unknown component type Nothing"},
      {"call C Counter Add 1e300", "run.txt:2: Add takes a whole number from -2147483648 to 2147483647, not \"1e300\""},
      {"call C Counter Add 2147483648", "run.txt:2: Add takes a whole number"},
      {"call C Counter Add 1.5", "run.txt:2: Add takes a whole number"},
      {"call C Counter Add", "run.txt:2: Add takes a "},
      {"call C Counter Increment 3", "run.txt:2: Increment takes no argument"},
      {"expect field C Counter.nothing 1", "run.txt:2: Counter has no field \"nothing\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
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
  for (const char* line : {"expect field C Counter.count 5", "call Missing Counter Increment"}) {
    SCOPED_TRACE(line);
    ScriptRunner r = Runner(line);
    RunToEnd(r);
    EXPECT_TRUE(r.Failed());
    EXPECT_FALSE(r.BadLine());
    EXPECT_EQ(r.Failure().rfind("run.txt:1: ", 0), 0u) << r.Failure();
  }
}

TEST_F(ScriptRunTest, WholeNumbersAtTheEdgesOfAnIntReachTheOperation) {
  ScriptRunner r = Runner("call C Counter Add 2147483647\ncall C Counter Add -2147483648\ncall C Counter Add 3.0\n");
  RunToEnd(r);
  EXPECT_FALSE(r.Failed()) << r.Failure();
  EXPECT_EQ(counter->count, 2);
}

}  // namespace
}  // namespace rr::test
