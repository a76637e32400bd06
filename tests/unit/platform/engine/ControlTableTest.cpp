// The controls in force: the player's bindings file over the game's table (wrong lines reported
// by file and line and skipped, the rest kept), rebinding with swaps so no control serves two
// actions, the file holding only the changes and written whole, and reset to the defaults.
#include "platform/engine/scene/ControlTable.hpp"

#include "platform/engine/core/InputState.hpp"
#include "support/TestWorld.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace rr::test {
namespace {

std::vector<ControlBinding> Defaults() {
  return {{"throttle", {"W", "Up"}, {"PadRightTrigger", "PadA"}, ""},
          {"brake", {"S", "Down"}, {"PadLeftTrigger"}, ""},
          {"nos", {"E"}, {"PadY"}, ""},
          {"back", {"Escape"}, {"PadStart"}, ""}};
}

const std::set<std::string> kNames = {"W", "Up", "S", "Down", "E", "I", "J", "Escape", "PadRightTrigger", "PadA",
                                      "PadLeftTrigger", "PadY", "PadStart", "PadB", "MouseRight"};
bool Known(std::string_view c) { return kNames.count(std::string(c)) > 0; }

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

using Keys = std::vector<std::string>;

TEST(ControlTableTest, AFileLineReplacesItsListAndOthersGiveUpWhatItTook) {
  std::vector<ControlBinding> out;
  std::vector<std::string> errors;
  ControlTable::Parse("# mine\n\nnos keys W J\r\nthrottle pad PadB\nbrake keys\n", "b.txt", Defaults(), Known, out,
                      errors);
  EXPECT_TRUE(errors.empty()) << errors[0];
  EXPECT_EQ(out[2].keys, (Keys{"W", "J"}));
  EXPECT_EQ(out[0].keys, (Keys{"Up"}));  // W went to nos
  EXPECT_EQ(out[0].pad, (Keys{"PadB"}));
  EXPECT_TRUE(out[1].keys.empty());
  EXPECT_EQ(out[1].pad, (Keys{"PadLeftTrigger"}));
}

TEST(ControlTableTest, EachWrongLineIsReportedByLineAndSkippedTheRestKept) {
  struct Case {
    const char* line;
    const char* error;
  };
  // Line 1 is always "nos keys E I" and line 3 "brake keys J".
  const Case cases[] = {
      {"thrust keys I", "b.txt:2: unknown action \"thrust\"; line skipped"},
      {"throttle", "b.txt:2: expected \"keys\" or \"pad\" after the action; line skipped"},
      {"throttle buttons W", "b.txt:2: expected \"keys\" or \"pad\" after the action; line skipped"},
      {"throttle keys Hyper", "b.txt:2: unknown control \"Hyper\"; line skipped"},
      {"throttle keys PadB", "b.txt:2: \"PadB\" is a controller control, not a key; line skipped"},
      {"throttle pad W", "b.txt:2: \"W\" is not a controller control; line skipped"},
      {"throttle keys W W", "b.txt:2: \"W\" is given twice; line skipped"},
      {"nos keys E", "b.txt:2: nos keys is given on line 1 already; line skipped"},
      {"throttle keys I", "b.txt:2: \"I\" serves nos on line 1; line skipped"},
  };
  for (const Case& c : cases) {
    std::vector<ControlBinding> out;
    std::vector<std::string> errors;
    ControlTable::Parse(std::string("nos keys E I\n") + c.line + "\nbrake keys J\n", "b.txt", Defaults(), Known, out,
                        errors);
    ASSERT_EQ(errors.size(), 1u) << c.line;
    EXPECT_EQ(errors[0], c.error);
    EXPECT_EQ(out[0].keys, (Keys{"W", "Up"})) << c.line << ": the wrong line changed nothing";
    EXPECT_EQ(out[1].keys, (Keys{"J"})) << c.line << ": the line after the wrong one is kept";
    EXPECT_EQ(out[2].keys, (Keys{"E", "I"}));
  }
}

struct Fixture {
  TestWorld t;
  ControlTable& table = ControlTable::Of(t.world());
  Fixture() {
    table.isControl = Known;
    table.SetDefaults(Defaults());
  }
  std::string Path() const { return table.FilePath(); }
};

TEST(ControlTableTest, RebindingSwapsWithTheActionThatHadTheControl) {
  Fixture f;
  InputState& in = f.t.world().Input();
  // S was brake's: brake takes throttle's W in its place.
  ControlTable::Change c = f.table.Rebind("throttle", ControlList::Keys, 0, "S");
  EXPECT_TRUE(c.done);
  EXPECT_EQ(c.otherAction, "brake");
  EXPECT_EQ(c.otherGot, "W");
  EXPECT_EQ(f.table.Find("throttle")->keys, (Keys{"S", "Up"}));
  EXPECT_EQ(f.table.Find("brake")->keys, (Keys{"W", "Down"}));
  EXPECT_EQ(in.KeysFor("brake"), (Keys{"W", "Down", "PadLeftTrigger"}));
  // Into an empty slot: nos's second key was empty, so throttle's Up just moves.
  c = f.table.Rebind("nos", ControlList::Keys, 1, "Up");
  EXPECT_EQ(c.otherAction, "throttle");
  EXPECT_EQ(c.otherGot, "");
  EXPECT_EQ(f.table.Find("throttle")->keys, (Keys{"S"}));
  EXPECT_EQ(f.table.Find("nos")->keys, (Keys{"E", "Up"}));
  // Within one list the slots swap.
  f.table.Rebind("nos", ControlList::Keys, 0, "Up");
  EXPECT_EQ(f.table.Find("nos")->keys, (Keys{"Up", "E"}));
  // A pad control fits only a pad slot, a key only a key slot; slots past the last are refused.
  EXPECT_FALSE(f.table.Rebind("nos", ControlList::Keys, 0, "PadB").done);
  EXPECT_FALSE(f.table.Rebind("nos", ControlList::Pad, 0, "J").done);
  EXPECT_FALSE(f.table.Rebind("nos", ControlList::Keys, ControlTable::kSlots, "J").done);
  EXPECT_FALSE(f.table.Rebind("thrust", ControlList::Keys, 0, "J").done);
  EXPECT_TRUE(f.table.Rebind("nos", ControlList::Pad, 0, "PadA").done);
  EXPECT_EQ(f.table.Find("throttle")->pad, (Keys{"PadRightTrigger", "PadY"}));

  // The file holds the changed lists only, and reads back to the same table.
  const std::string text = ReadFile(f.Path());
  EXPECT_NE(text.find("\nthrottle keys S\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("back "), std::string::npos) << text;
  const std::vector<ControlBinding> now = f.table.Table();
  f.table.SetDefaults(Defaults());
  f.table.LoadPlayerFile();
  for (size_t i = 0; i < now.size(); ++i) {
    EXPECT_EQ(f.table.Table()[i].keys, now[i].keys) << now[i].action;
    EXPECT_EQ(f.table.Table()[i].pad, now[i].pad) << now[i].action;
  }

  f.table.ResetToDefaults();
  EXPECT_TRUE(f.table.IsDefault());
  EXPECT_EQ(in.KeysFor("throttle"), (Keys{"W", "Up", "PadRightTrigger", "PadA"}));
  EXPECT_FALSE(std::filesystem::exists(f.Path()));
}

TEST(ControlTableTest, AFileWithWrongLinesLogsThemAndKeepsTheRest) {
  Fixture f;
  WriteFile(f.Path(), "throttle keys I Up\nthrottle keys J\nnos keys Hyper\n");
  f.table.LoadPlayerFile();
  EXPECT_TRUE(f.t.log().Contains("Controls: " + f.Path() + ":2: throttle keys is given on line 1 already; line skipped"));
  EXPECT_TRUE(f.t.log().Contains("Controls: " + f.Path() + ":3: unknown control \"Hyper\"; line skipped"));
  EXPECT_EQ(f.t.world().Input().KeysFor("throttle"), (Keys{"I", "Up", "PadRightTrigger", "PadA"}));
  EXPECT_EQ(f.table.Find("nos")->keys, (Keys{"E"}));
}

TEST(ControlTableTest, AWriteThatFailsLeavesTheOldFileWhole) {
  Fixture f;
  f.table.Rebind("throttle", ControlList::Keys, 0, "I");
  const std::string before = ReadFile(f.Path());
  // The temporary file cannot be made (a folder has its name): the save fails half way.
  std::filesystem::create_directory(f.Path() + ".tmp");
  f.table.Rebind("throttle", ControlList::Keys, 0, "J");
  EXPECT_EQ(ReadFile(f.Path()), before);
  EXPECT_TRUE(f.t.log().Contains("Controls: " + f.Path() + " cannot be written; this run's changes will not be kept"));
  // A leftover temporary file from a killed save does not disturb the next read.
  std::filesystem::remove(f.Path() + ".tmp");
  WriteFile(f.Path() + ".tmp", "throttle keys");
  f.table.SetDefaults(Defaults());
  f.table.LoadPlayerFile();
  EXPECT_EQ(f.table.Find("throttle")->keys, (Keys{"I", "Up"}));
}

}  // namespace
}  // namespace rr::test
