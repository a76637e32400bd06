// The desktop control table, read from the game's data: two complete driving sets (letters and
// arrows) so a keyboard that drops arrow-plus-letter chords still drives, no key doing two
// things, the table bound into a world's input so a script's key press drives the truck like a
// player's, the README showing it, and a broken table reported entry by entry.
#include "platform/render/ControlBindings.hpp"

#include "platform/engine/core/InputState.hpp"
#include "support/TestWorld.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

namespace rr::test {
namespace {

std::string Read(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

const std::vector<ControlBinding>& GameTable() {
  static const std::vector<ControlBinding> table = [] {
    std::vector<ControlBinding> out;
    std::vector<std::string> errors;
    EXPECT_TRUE(ControlBindings::Parse(Read(std::string(RR_TEST_ASSETS) + "/data/controls.json"), "data/controls.json",
                                       out, errors))
        << (errors.empty() ? "" : errors[0]);
    return out;
  }();
  return table;
}

const ControlBinding* Action(const std::string& action) {
  auto it =
      std::find_if(GameTable().begin(), GameTable().end(), [&](const ControlBinding& b) { return b.action == action; });
  return it == GameTable().end() ? nullptr : &*it;
}

TEST(ControlBindingsTest, DrivingHasALetterSetAndAnArrowSet) {
  const std::map<std::string, std::pair<std::string, std::string>> sets = {{"throttle", {"W", "Up"}},
                                                                           {"brake", {"S", "Down"}},
                                                                           {"steer_left", {"A", "Left"}},
                                                                           {"steer_right", {"D", "Right"}}};
  for (const auto& [action, keys] : sets) {
    const ControlBinding* b = Action(action);
    ASSERT_NE(b, nullptr) << action;
    EXPECT_NE(std::find(b->keys.begin(), b->keys.end(), keys.first), b->keys.end()) << action;
    EXPECT_NE(std::find(b->keys.begin(), b->keys.end(), keys.second), b->keys.end()) << action;
  }
  // The truck's extra controls each have a key on both sides of the keyboard.
  for (const char* action : {"handbrake", "boost", "nos", "spin", "reset"}) {
    const ControlBinding* b = Action(action);
    ASSERT_NE(b, nullptr) << action;
    EXPECT_GE(b->keys.size(), 2u) << action;
    EXPECT_FALSE(b->pad.empty()) << action;
  }
}

TEST(ControlBindingsTest, TheTableIsBoundIntoTheWorldAndEscapeIsBack) {
  TestWorld t;
  ASSERT_TRUE(ControlBindings::Load(t.world(), "data/controls.json"));
  t.world().Input().QueuePress("D");
  t.world().Input().QueuePress("Escape");
  t.Step();
  EXPECT_TRUE(Input::Held("steer_right"));
  EXPECT_TRUE(Input::Pressed("back"));
  // A second key of the same action while the first is held is not a new press.
  t.world().Input().QueuePress("Right");
  t.Step();
  EXPECT_FALSE(Input::Pressed("steer_right"));
  t.world().Input().QueueRelease("D");
  t.Step();
  EXPECT_TRUE(Input::Held("steer_right"));
}

TEST(ControlBindingsTest, TheReadmeShowsThisTable) {
  const std::string table = ControlBindings::MarkdownTable(GameTable());
  EXPECT_NE(Read(std::string(RR_TEST_ASSETS) + "/../README.md").find(table), std::string::npos)
      << "README.md should carry the controls table as ControlBindings::MarkdownTable() gives it:\n"
      << table;
}

// Each broken entry is named by its place in the file and what is wrong with it; a control
// that would serve two actions is one of them.
TEST(ControlBindingsTest, ABrokenTableIsReportedEntryByEntry) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"[", "c.json: /: not valid JSON"},
      {R"({ "keys": [] })", "c.json: /controls: expected a list of controls"},
      {R"({ "controls": [ "W" ] })",
       "c.json: /controls/0: expected { \"action\": ..., \"keys\": [...], \"pad\": [...] }"},
      {R"({ "controls": [ { "keys": ["W"] } ] })", "c.json: /controls/0/action: expected the action's name"},
      {R"({ "controls": [ { "action": "go" } ] })", "c.json: /controls/0: expected \"keys\" or \"pad\""},
      {R"({ "controls": [ { "action": "go", "keys": "W" } ] })",
       "c.json: /controls/0/keys: expected a list of control names"},
      {R"({ "controls": [ { "action": "go", "keys": ["W", 7] } ] })",
       "c.json: /controls/0/keys/1: expected a control name"},
      {R"({ "controls": [ { "action": "go", "keys": ["W"] }, { "action": "stop", "pad": ["PadA"], "keys": ["S", "W"] } ] })",
       "c.json: /controls/1/keys/1: \"W\" already serves \"go\""},
      {R"({ "controls": [ { "action": "go", "keys": ["W"] }, { "action": "go", "keys": ["Up"] } ] })",
       "c.json: /controls/1/action: \"go\" is in the table twice"},
      {R"({ "controls": [ { "action": "go", "keys": ["W"], "description": 3 } ] })",
       "c.json: /controls/0/description: expected text"},
      {R"({ "controls": [ { "action": "go", "keys": ["W"], "button": "A" } ] })",
       "c.json: /controls/0/button: unknown field"},
  };
  for (const auto& c : cases) {
    std::vector<ControlBinding> table = {ControlBinding{}};
    std::vector<std::string> errors;
    EXPECT_FALSE(ControlBindings::Parse(c.text, "c.json", table, errors)) << c.text;
    EXPECT_EQ(table.size(), 1u) << "a broken table replaced the controls: " << c.text;
    EXPECT_NE(std::find(errors.begin(), errors.end(), c.error), errors.end())
        << c.text << "\nwanted: " << c.error << "\ngot: " << (errors.empty() ? "(nothing)" : errors[0]);
  }
}

TEST(ControlBindingsTest, AMissingOrBrokenTableIsADataErrorAndBindsNothing) {
  TestWorld t({.realAssets = false});
  EXPECT_FALSE(ControlBindings::Load(t.world(), "data/controls.json"));
  ASSERT_EQ(t.world().DataErrors().size(), 1u);
  EXPECT_EQ(t.world().DataErrors()[0].rfind("data/controls.json: /: cannot read the control table", 0), 0u)
      << t.world().DataErrors()[0];

  t.world().ClearDataErrors();
  t.WriteAsset("data/controls.json",
               R"({ "controls": [ { "action": "go", "keys": ["W"] }, { "action": "stop", "keys": ["W"] } ] })");
  EXPECT_FALSE(ControlBindings::Load(t.world(), "data/controls.json"));
  EXPECT_EQ(t.world().DataErrors(),
            (std::vector<std::string>{"data/controls.json: /controls/1/keys/0: \"W\" already serves \"go\""}));
  t.world().Input().QueuePress("W");
  t.Step();
  EXPECT_FALSE(Input::Held("go"));
}

}  // namespace
}  // namespace rr::test
