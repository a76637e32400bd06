// The log file: every line is in the file as soon as it is logged (a killed run keeps its
// lines), earlier runs' files are kept and rotated, and debug lines stay off standard error
// unless verbose.
#include "platform/engine/core/Log.hpp"
#include "support/TempDir.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace rr::test {
namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class LogFileTest : public ::testing::Test {
 protected:
  void TearDown() override {
    Log::SetFile("");
    Log::SetVerbose(false);
  }
  std::string LogPath() const { return dir.File("rigrun.log"); }
  TempDir dir;
};

TEST_F(LogFileTest, EveryLineIsInTheFileAsSoonAsItIsLogged) {
  ASSERT_TRUE(Log::SetFile(LogPath()));
  Log::Info("first line");
  EXPECT_THAT(ReadAll(LogPath()), ::testing::EndsWith("[info] first line\n"));
  Log::Debug("a debug line");
  EXPECT_THAT(ReadAll(LogPath()), ::testing::EndsWith("[debug] a debug line\n"));
  Log::Warn("a warning");
  EXPECT_THAT(ReadAll(LogPath()), ::testing::EndsWith("[warning] a warning\n"));
}

// A folder where the old logs cannot be moved (here a non-empty folder in the way of the oldest
// kept log, which stops the move even for root) still gets this run's lines.
TEST_F(LogFileTest, WhenTheOldLogCannotBeMovedTheRunAddsToIt) {
  {
    std::ofstream old(LogPath());
    old << "an earlier run\n";
  }
  std::ofstream(dir.File("rigrun.3.log")) << "older\n";
  std::filesystem::create_directories(dir.File("rigrun.4.log") + "/inside");
  ASSERT_TRUE(Log::SetFile(LogPath()));
  Log::Info("this run");
  const std::string text = ReadAll(LogPath());
  EXPECT_THAT(text, ::testing::HasSubstr("The log files cannot be rotated"));
  EXPECT_THAT(text, ::testing::EndsWith("[info] this run\n"));
}

TEST_F(LogFileTest, EachRunStartsAFreshFileAndKeepsTheLastFourBeforeIt) {
  {
    std::ofstream old(LogPath());
    old << "run 0\n";
  }
  for (int run = 1; run <= 6; ++run) {
    ASSERT_TRUE(Log::SetFile(LogPath()));
    Log::Info("run {}", run);
  }
  EXPECT_THAT(ReadAll(LogPath()), ::testing::EndsWith("run 6\n"));
  EXPECT_THAT(ReadAll(LogPath()), ::testing::Not(::testing::HasSubstr("run 5")));
  for (int back = 1; back <= 4; ++back)
    EXPECT_THAT(ReadAll(dir.File("rigrun." + std::to_string(back) + ".log")),
                ::testing::EndsWith(fmt::format("run {}\n", 6 - back)))
        << back;
  EXPECT_FALSE(std::filesystem::exists(dir.File("rigrun.5.log")));
  int files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path())) ++files;
  EXPECT_EQ(files, 5);
}

TEST_F(LogFileTest, DebugLinesReachStandardErrorOnlyWhenVerbose) {
  Log::SetStderr(true);  // a test world before this one may have turned it off
  ASSERT_TRUE(Log::SetFile(LogPath()));
  LogCapture capture;
  ::testing::internal::CaptureStderr();
  Log::Debug("quiet detail");
  Log::Info("plain news");
  std::string quiet = ::testing::internal::GetCapturedStderr();
  EXPECT_THAT(quiet, ::testing::Not(::testing::HasSubstr("quiet detail")));
  EXPECT_THAT(quiet, ::testing::HasSubstr("plain news"));

  Log::SetVerbose(true);
  ::testing::internal::CaptureStderr();
  Log::Debug("loud detail");
  EXPECT_THAT(::testing::internal::GetCapturedStderr(), ::testing::HasSubstr("[debug] loud detail"));

  // The file and the captures have every line either way.
  std::string file = ReadAll(LogPath());
  EXPECT_THAT(file, ::testing::HasSubstr("[debug] quiet detail"));
  EXPECT_THAT(file, ::testing::HasSubstr("[debug] loud detail"));
  EXPECT_EQ(capture.Texts(LogLevel::Debug), (std::vector<std::string>{"quiet detail", "loud detail"}));
}

}  // namespace
}  // namespace rr::test
