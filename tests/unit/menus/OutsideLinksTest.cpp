// The menu's outside pages: addresses from config/links.json, opened only when they are http or
// https, and only logged (never opened) in headless runs.
#include "menus/MenuManager.hpp"
#include "platform/services/Application.hpp"
#include "support/TestWorld.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

using rr::Application;
using rr::test::TestWorld;

// The world keeps its default options here, so the links come from the project's own
// config/links.json. Each exact count of 1 means a page logs its address once, and the last check
// means none of the shipped addresses is refused.
TEST(OutsideLinksTest, TheMenusPagesOpenTheShippedAddressesAndHeadlessOnlyLogsThem) {
  TestWorld t;
  MenuManager* menu = t.Create("Menu")->AddComponent<MenuManager>();
  t.Step(1);
  // With the system opener off, the three calls below can end only in log lines, so running this
  // test starts no browser.
  EXPECT_FALSE(Application::Of(t.world()).UsesSystemOpener());
  menu->RateUs();
  menu->MoreGame();
  menu->PrivacyPolicy();
  EXPECT_EQ(t.log().Count("Open URL: https://rigrun.example/store"), 1);
  EXPECT_EQ(t.log().Count("Open URL: https://rigrun.example/more-games"), 1);
  EXPECT_EQ(t.log().Count("Open URL: https://rigrun.example/privacy"), 1);
  EXPECT_EQ(t.log().CountPrefix("Refused to open URL"), 0);
}

TEST(OutsideLinksTest, OnlyHttpAndHttpsAddressesWithAHostAreOpened) {
  // OpenUrl is static and gets its address directly, so no assets are needed; the world is here
  // for the log that the loop reads.
  TestWorld t{rr::test::TestWorldOptions{.realAssets = false}};
  struct Case {
    const char* address;
    bool opened;
  };
  const Case cases[] = {
      {"https://rigrun.example/privacy", true},
      {"http://rigrun.example", true},
      {"HTTPS://rigrun.example/store", true},
      {"https://rigrun.example/?q=$(touch%20X);y", true},  // handed over as one argument, no shell
      {"https://rigrun.example/a;touch /tmp/x", false},    // whitespace or control characters
      {"https://rigrun.example/a\tb", false},
      {"https://rigrun.example/a\nb", false},
      {"https://rigrun.example/a\x7f", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://rigrun.example", false},
      {"mailto:team@rigrun.example", false},
      {"rigrun.example/privacy", false},
      {" https://rigrun.example", false},
      {"https://", false},
      {"https:///etc/passwd", false},
      {"", false},
  };
  for (const Case& c : cases) {
    // Cleared for every row, so the counts below belong to this address alone.
    t.log().Clear();
    EXPECT_EQ(Application::OpenUrl(c.address), c.opened) << '"' << c.address << '"';
    const std::string opened = std::string("Open URL: ") + c.address;
    const std::string refused = std::string("Refused to open URL: ") + c.address;
    EXPECT_EQ(t.log().Count(opened), c.opened ? 1 : 0) << '"' << c.address << '"';
    EXPECT_EQ(t.log().Count(refused), c.opened ? 0 : 1) << '"' << c.address << '"';
  }
}

// One menu meets three states of the links file in turn: absent, an object with one bad and one
// missing address, and an array. The log is never cleared, so the counts add up over the whole
// test.
TEST(OutsideLinksTest, ARefusedOrMissingLinkOpensNothing) {
  TestWorld t{rr::test::TestWorldOptions{.realAssets = false}};
  MenuManager* menu = t.Create("Menu")->AddComponent<MenuManager>();
  t.Step(1);
  menu->RateUs();  // no links file
  EXPECT_EQ(t.log().Count("config/links.json: cannot be read; no address for storePage"), 1);

  // Written while the menu is already running. The presses below use the new contents, so the
  // earlier failed read must not be remembered.
  t.WriteAsset("config/links.json", R"({ "storePage": "file:///home/player/.ssh/id_rsa",
      "developerPage": "https://rigrun.example/more-games" })");
  menu->RateUs();
  menu->PrivacyPolicy();
  menu->MoreGame();
  EXPECT_EQ(t.log().Count("Refused to open URL: file:///home/player/.ssh/id_rsa"), 1);
  EXPECT_EQ(t.log().Count("config/links.json: /privacyPolicy: no address of that name"), 1);
  // Of the three presses only MoreGame has a usable address. The refusal line starts with
  // "Refused", so this prefix does not count it.
  EXPECT_EQ(t.log().CountPrefix("Open URL: "), 1);
  EXPECT_EQ(t.log().Count("Open URL: https://rigrun.example/more-games"), 1);

  // Valid JSON of the wrong shape gets a message of its own, different from the one for a file
  // that cannot be read.
  t.WriteAsset("config/links.json", "[ \"https://rigrun.example/store\" ]");
  menu->RateUs();
  EXPECT_EQ(t.log().Count("config/links.json: not a JSON object of names and addresses; no address for storePage"), 1);
  // Still the single opening from MoreGame above; the array added none.
  EXPECT_EQ(t.log().CountPrefix("Open URL: "), 1);
}

// The desktop opener gets the address as its one argument, whatever shell syntax it holds: a
// stand-in xdg-open first on the PATH writes down the arguments it was given.
TEST(OutsideLinksTest, TheDesktopOpenerGetsTheAddressAsItsOnlyArgument) {
  TestWorld t{rr::test::TestWorldOptions{.realAssets = false}};
  const std::filesystem::path bin = std::filesystem::path(t.dir().Path()) / "bin";
  const std::filesystem::path record = std::filesystem::path(t.dir().Path()) / "opened.txt";
  std::filesystem::create_directories(bin);
  {
    // The inner block closes the stream, so the script is complete on disk before anything runs
    // it. The script writes to a ".part" file and renames it at the end, so once opened.txt exists
    // it is whole and the wait below cannot catch it half written.
    std::ofstream opener(bin / "xdg-open");
    opener << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" >> '" << record.string() << ".part'\nmv '" << record.string()
           << ".part' '" << record.string() << "'\n";
  }
  // Without the execute permission the script could not be started as a program.
  std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
  const char* oldPath = std::getenv("PATH");
  const std::string savedPath = oldPath ? oldPath : "";
  // The old PATH stays behind the new directory because the script itself needs mv from it.
  setenv("PATH", (bin.string() + ":" + savedPath).c_str(), 1);

  Application::Of(t.world()).UseSystemOpener(true);
  // Refused addresses start nothing: the record holds the accepted one alone.
  for (const char* refused :
       {"file:///etc/passwd", "javascript:alert(1)", "ftp://rigrun.example/x", "https://rigrun.example/a b"})
    EXPECT_FALSE(Application::OpenUrl(refused)) << refused;
  // In a shell ${IFS} expands to blanks, so the address holds no whitespace of its own, which
  // would get it refused, yet a shell that expanded it would create this file.
  const std::filesystem::path planted = std::filesystem::path(t.dir().Path()) / "X";
  const std::string address =
      "https://rigrun.example/?q=$(touch%20X);y;touch${IFS}" + planted.string() + ";`id`|cat&$(touch${IFS}X)";
  EXPECT_TRUE(Application::OpenUrl(address));
  // The opener runs on its own; give it a few seconds to write down what it got.
  for (int i = 0; i < 500 && !std::filesystem::exists(record); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The environment belongs to the whole process, so later tests would otherwise inherit this
  // directory.
  setenv("PATH", savedPath.c_str(), 1);

  // If the record never appeared within 500 waits of 10 ms, about 5 s, this reads nothing and the
  // comparison fails instead of hanging.
  std::ifstream in(record);
  std::stringstream got;
  got << in.rdbuf();
  // The first line is the script's argument count: 1 means the address was not split at its
  // semicolons, pipe or ampersand.
  EXPECT_EQ(got.str(), "1\n" + address + "\n");
  EXPECT_EQ(t.log().Count("Open URL: " + address), 1);
  EXPECT_FALSE(std::filesystem::exists(planted));
  // The relative name covers a touch run in the test's own working directory.
  EXPECT_FALSE(std::filesystem::exists("X"));
}

// A desktop without an opener says so: the link is not reported as opened.
TEST(OutsideLinksTest, WithoutAnOpenerTheLinkIsNotReportedOpened) {
  TestWorld t{rr::test::TestWorldOptions{.realAssets = false}};
  const std::filesystem::path empty = std::filesystem::path(t.dir().Path()) / "nothing-here";
  std::filesystem::create_directories(empty);
  const char* oldPath = std::getenv("PATH");
  const std::string savedPath = oldPath ? oldPath : "";
  // The PATH is replaced, not extended, so an xdg-open installed on the machine cannot be found
  // either.
  setenv("PATH", empty.string().c_str(), 1);
  Application::Of(t.world()).UseSystemOpener(true);
  // The result is kept and checked only after the PATH is restored.
  const bool opened = Application::OpenUrl("https://rigrun.example/privacy");
  setenv("PATH", savedPath.c_str(), 1);
  EXPECT_FALSE(opened);
  EXPECT_EQ(t.log().CountPrefix("Could not start xdg-open for https://rigrun.example/privacy"), 1);
}

}  // namespace
