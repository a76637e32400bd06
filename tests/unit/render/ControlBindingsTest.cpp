// The desktop control table: two complete driving sets (letters and arrows) so a keyboard that
// drops arrow-plus-letter chords still drives, no key doing two things, and the table bound in
// every world, so a script's key press drives the truck like a player's.
#include "platform/render/ControlBindings.hpp"

#include "platform/engine/core/InputState.hpp"
#include "support/TestWorld.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

namespace rr::test {
namespace {

TEST(ControlBindingsTest, DrivingHasALetterSetAndAnArrowSet) {
  const std::map<std::string, std::pair<std::string, std::string>> sets = {
      {"throttle", {"W", "Up"}}, {"brake", {"S", "Down"}}, {"steer_left", {"A", "Left"}}, {"steer_right", {"D", "Right"}}};
  for (const auto& [action, keys] : sets) {
    auto it = std::find_if(ControlBindings::Defaults().begin(), ControlBindings::Defaults().end(),
                           [&](const ControlBinding& b) { return b.action == action; });
    ASSERT_NE(it, ControlBindings::Defaults().end()) << action;
    EXPECT_NE(std::find(it->keys.begin(), it->keys.end(), keys.first), it->keys.end()) << action;
    EXPECT_NE(std::find(it->keys.begin(), it->keys.end(), keys.second), it->keys.end()) << action;
  }
  // The truck's extra controls each have a key on both sides of the keyboard.
  for (const char* action : {"handbrake", "boost", "nos", "spin", "reset"}) {
    auto it = std::find_if(ControlBindings::Defaults().begin(), ControlBindings::Defaults().end(),
                           [&](const ControlBinding& b) { return b.action == action; });
    ASSERT_NE(it, ControlBindings::Defaults().end()) << action;
    EXPECT_GE(it->keys.size(), 2u) << action;
    EXPECT_FALSE(it->pad.empty()) << action;
  }
}

TEST(ControlBindingsTest, NoControlServesTwoActions) {
  std::map<std::string, std::string> owner;
  for (const ControlBinding& b : ControlBindings::Defaults())
    for (const auto& list : {b.keys, b.pad})
      for (const std::string& k : list) {
        auto [it, fresh] = owner.emplace(k, b.action);
        EXPECT_TRUE(fresh) << k << " is bound to " << it->second << " and " << b.action;
      }
}

TEST(ControlBindingsTest, EveryWorldHasTheTableAndEscapeIsBack) {
  TestWorld t;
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
  std::ifstream in(std::string(RR_TEST_ASSETS) + "/../README.md");
  std::stringstream readme;
  readme << in.rdbuf();
  EXPECT_NE(readme.str().find(ControlBindings::MarkdownTable()), std::string::npos)
      << "README.md should carry the controls table as ControlBindings::MarkdownTable() gives it:\n"
      << ControlBindings::MarkdownTable();
}

}  // namespace
}  // namespace rr::test
