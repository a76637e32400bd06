// The menu's outside pages: addresses from config/links.json, opened only when they are http or
// https, and only logged (never opened) in headless runs.
#include "menus/MenuManager.hpp"
#include "platform/services/Application.hpp"
#include "support/TestWorld.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using rr::Application;
using rr::test::TestWorld;

TEST(OutsideLinksTest, TheMenusPagesOpenTheShippedAddressesAndHeadlessOnlyLogsThem) {
  TestWorld t;
  MenuManager* menu = t.Create("Menu")->AddComponent<MenuManager>();
  t.Step(1);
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
  TestWorld t{rr::test::TestWorldOptions{.realAssets = false}};
  struct Case {
    const char* address;
    bool opened;
  };
  const Case cases[] = {
      {"https://rigrun.example/privacy", true},
      {"http://rigrun.example", true},
      {"HTTPS://rigrun.example/store", true},
      {"https://rigrun.example/a;touch /tmp/x", true},  // handed over as one argument, no shell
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
    t.log().Clear();
    EXPECT_EQ(Application::OpenUrl(c.address), c.opened) << '"' << c.address << '"';
    const std::string opened = std::string("Open URL: ") + c.address;
    const std::string refused = std::string("Refused to open URL: ") + c.address;
    EXPECT_EQ(t.log().Count(opened), c.opened ? 1 : 0) << '"' << c.address << '"';
    EXPECT_EQ(t.log().Count(refused), c.opened ? 0 : 1) << '"' << c.address << '"';
  }
}

TEST(OutsideLinksTest, ARefusedOrMissingLinkOpensNothing) {
  TestWorld t{rr::test::TestWorldOptions{.realAssets = false}};
  MenuManager* menu = t.Create("Menu")->AddComponent<MenuManager>();
  t.Step(1);
  menu->RateUs();  // no links file
  EXPECT_EQ(t.log().Count("config/links.json: cannot be read; no address for storePage"), 1);

  t.WriteAsset("config/links.json", R"({ "storePage": "file:///home/player/.ssh/id_rsa",
      "developerPage": "https://rigrun.example/more-games" })");
  menu->RateUs();
  menu->PrivacyPolicy();
  menu->MoreGame();
  EXPECT_EQ(t.log().Count("Refused to open URL: file:///home/player/.ssh/id_rsa"), 1);
  EXPECT_EQ(t.log().Count("config/links.json: /privacyPolicy: no address of that name"), 1);
  EXPECT_EQ(t.log().CountPrefix("Open URL: "), 1);
  EXPECT_EQ(t.log().Count("Open URL: https://rigrun.example/more-games"), 1);

  t.WriteAsset("config/links.json", "[ \"https://rigrun.example/store\" ]");
  menu->RateUs();
  EXPECT_EQ(t.log().Count("config/links.json: not a JSON object of names and addresses; no address for storePage"), 1);
  EXPECT_EQ(t.log().CountPrefix("Open URL: "), 1);
}

}  // namespace
