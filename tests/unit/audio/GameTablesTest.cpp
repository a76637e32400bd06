// The game's control and clip tables are data: a run whose assets folder lacks one, or holds a
// broken one, ends at once with the data error's exit status and a line naming what is wrong.
#include "app/App.hpp"
#include "platform/engine/core/Log.hpp"
#include "support/TempDir.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

int RunOn(const rr::test::TempDir& dir) {
  std::vector<std::string> args = {"rigrun",   "--headless",       "--frames",   "1",
                                   "--assets", dir.File("assets"), "--data-dir", dir.File("data")};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  App app;
  const int status = app.Run(int(argv.size()), argv.data());
  rr::Log::SetFile("");  // the run opened its log file in the scratch folder
  return status;
}

void Copy(const rr::test::TempDir& dir, const std::string& rel) {
  std::filesystem::create_directories(std::filesystem::path(dir.File("assets/" + rel)).parent_path());
  std::filesystem::copy_file(std::string(RR_TEST_ASSETS) + "/" + rel, dir.File("assets/" + rel));
}

TEST(GameTablesTest, AMissingOrBrokenTableEndsTheRunWithADataError) {
  const struct {
    const char* table;       // left out or broken
    const char* brokenText;  // null: left out
    const char* error;
  } cases[] = {
      {"data/synth_clips.json", nullptr, "data/synth_clips.json: /: cannot read the table of synthesised clips in "},
      {"data/controls.json", nullptr, "data/controls.json: /: cannot read the control table in "},
      {"data/synth_clips.json", R"({ "clips": [ { "name": "x", "length": 1, "sound": { "kind": "kazoo" } } ] })",
       "data/synth_clips.json: /clips/0/sound/kind: no recipe \"kazoo\""},
      {"data/controls.json", R"({ "controls": [ { "action": "go" } ] })",
       "data/controls.json: /controls/0: expected \"keys\" or \"pad\""},
  };
  for (const auto& c : cases) {
    rr::test::TempDir dir;
    for (const char* rel : {"build.json", "data/controls.json", "data/synth_clips.json"})
      if (c.brokenText || std::string(rel) != c.table) Copy(dir, rel);
    if (c.brokenText) std::ofstream(dir.File(std::string("assets/") + c.table)) << c.brokenText;
    rr::LogCapture log;
    EXPECT_EQ(RunOn(dir), 2) << c.table;
    EXPECT_EQ(log.CountPrefix(c.error), 1) << "no line starting \"" << c.error << "\"";
  }
}

}  // namespace
