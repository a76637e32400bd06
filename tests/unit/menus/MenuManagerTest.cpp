// The menu's controller: one main panel at a time, the back button's rules, the quit panel, the
// mode choice, free roam while its scene is missing, the coins-for-an-ad dialog, the ads of the
// menu transitions and the back action of the input.
#include "ads/AdsManager.hpp"
#include "ads/InternetCheck.hpp"
#include "core/SavedProgress.hpp"
#include "menus/GlobalValues.hpp"
#include "menus/ItemSelection.hpp"
#include "menus/MenuManager.hpp"
#include "platform/engine/scene/SceneManager.hpp"
#include "platform/engine/ui/Button.hpp"
#include "platform/engine/ui/UiEventSystem.hpp"
#include "support/TestWorld.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using rr::test::TestWorld;
using Names = std::vector<std::string>;

// Every panel the controller switches, by object name.
const Names kPanels = {"MainMenu", "Settings",      "Profile",        "DailyReward",
                       "Garage",   "ModeSelection", "LevelSelection", "Quit"};

// The menu with its panels (all off until the controller starts), the garage with two trucks,
// the loading panel, the dialog with its green and red buttons, the message pop-up and the
// free-roam button.
constexpr const char* kMenu = R"({ "objects": [
  { "id": "mm", "name": "Menu", "components": [ { "type": "MenuManager", "fields": {
      "itemSelection": { "ref": "garage" },
      "dialogBoxManager": { "ref": "dlg" }, "instructionsPopupManager": { "ref": "popup" },
      "dailyRewardPanel": { "ref": "daily" }, "mainMenuPanel": { "ref": "main" }, "settingsPanel": { "ref": "settings" },
      "vehicleSelectionPanel": { "ref": "garage" }, "modeSelectionPanel": { "ref": "mode" },
      "levelSelectionPanel": { "ref": "levels" }, "loadingPanel": { "ref": "loading" },
      "quitPanel": { "ref": "quit" }, "profilePanel": { "ref": "profile" },
      "mainMenu_Panel": { "ref": "canvas" }, "mainMenuEnvironmnt": { "ref": "backdrop" },
      "freeRoamButton": { "ref": "free" } } } ] },
  { "id": "backdrop", "name": "Backdrop", "active": false },
  { "id": "canvas", "name": "Canvas", "active": false },
  { "id": "main", "name": "MainMenu", "active": false, "components": [ { "type": "PanelManager" } ] },
  { "id": "settings", "name": "Settings", "active": false, "components": [ { "type": "PanelManager" } ] },
  { "id": "profile", "name": "Profile", "active": false, "components": [ { "type": "PanelManager" } ] },
  { "id": "daily", "name": "DailyReward", "active": false, "components": [ { "type": "PanelManager" } ] },
  { "id": "garage", "name": "Garage", "active": false, "components": [ { "type": "PanelManager" },
      { "type": "ItemSelection", "fields": { "itemData_scriptable": { "asset": "data/trucks.json" } } } ] },
  { "id": "mode", "name": "ModeSelection", "active": false, "components": [ { "type": "PanelManager" } ], "children": [
      { "id": "free", "name": "FreeRoam", "components": [ { "type": "Image" }, { "type": "Button" } ], "children": [
        { "name": "Caption", "components": [ { "type": "Text", "fields": { "text": "Free Roam" } } ] } ] } ] },
  { "id": "levels", "name": "LevelSelection", "active": false, "components": [ { "type": "PanelManager" } ] },
  { "id": "quit", "name": "Quit", "active": false, "components": [ { "type": "PanelManager" } ] },
  { "id": "loading", "name": "Loading", "active": false, "components": [ { "type": "LoadingManager" } ] },
  { "id": "dlg", "name": "Dialog", "components": [ { "type": "DialogBoxManager", "fields": {
      "dialogBox": { "ref": "box" }, "titleText": { "ref": "title" }, "bodyText": { "ref": "body" },
      "GreenButton": { "Button": { "ref": "green" }, "ButtonTitle": { "ref": "greenCaption" } },
      "RedButton": { "Button": { "ref": "red" }, "ButtonTitle": { "ref": "redCaption" } } } } ] },
  { "id": "box", "name": "Box", "active": false, "components": [ { "type": "PanelManager" } ], "children": [
      { "id": "title", "name": "Title", "components": [ { "type": "Text" } ] },
      { "id": "body", "name": "Body", "components": [ { "type": "Text" } ] },
      { "id": "green", "name": "Green", "active": false, "components": [ { "type": "Image" }, { "type": "Button" } ],
        "children": [ { "id": "greenCaption", "name": "Caption", "components": [ { "type": "Text" } ] } ] },
      { "id": "red", "name": "Red", "active": false, "components": [ { "type": "Image" }, { "type": "Button" } ],
        "children": [ { "id": "redCaption", "name": "Caption", "components": [ { "type": "Text" } ] } ] } ] },
  { "id": "popup", "name": "Popup", "active": false, "components": [ { "type": "PanelManager" },
      { "type": "InstructionsPopupManager", "fields": { "panelAnimator": { "ref": "popup" }, "text": { "ref": "msg" },
        "instructionTime": 1 } } ], "children": [
      { "id": "msg", "name": "Message", "active": false, "components": [ { "type": "Text" },
        { "type": "TextEffects", "fields": { "effectType": "Typing" } } ] } ] } ] })";

class MenuManagerTest : public ::testing::Test {
 protected:
  // The menu in a build that has "main" and "game", and "gameplay" when asked.
  MenuManager* Start(bool withFreeRoam = false) {
    std::string build = R"({ "scenes": [ { "name": "main", "file": "scenes/menu.json" },
        { "name": "game", "file": "scenes/game.json" })";
    if (withFreeRoam) build += R"(, { "name": "gameplay", "file": "scenes/gameplay.json" })";
    t.WriteAsset("build.json", build + " ] }");
    t.WriteAsset("scenes/menu.json", R"({ "objects": [ { "name": "Menu" } ] })");
    t.WriteAsset("scenes/game.json", R"({ "objects": [ { "name": "Stunts" } ] })");
    t.WriteAsset("scenes/gameplay.json", R"({ "objects": [ { "name": "OpenWorld" } ] })");
    t.WriteAsset("prefabs/truck0.json", R"({ "name": "Truck0" })");
    t.WriteAsset("prefabs/truck1.json", R"({ "name": "Truck1" })");
    t.WriteAsset("data/trucks.json", R"({ "type": "ItemData_Scriptable", "fields": { "item": [
        { "itemName": "Hauler", "itemGObj": { "asset": "prefabs/truck0.json" } },
        { "itemName": "Brute", "itemGObj": { "asset": "prefabs/truck1.json" } } ] } })");
    EXPECT_TRUE(t.world().Scenes().ReadBuild());
    std::vector<std::string> errors;
    EXPECT_TRUE(t.LoadScene(kMenu, &errors, "main")) << (errors.empty() ? "" : errors[0]);
    t.Step(1);
    return MenuManager::instance.Get();
  }
  bool On(const std::string& path) { return t.Find(path)->ActiveSelf(); }
  Names ActivePanels() {
    Names on;
    for (const auto& p : kPanels)
      if (On(p)) on.push_back(p);
    return on;
  }
  // Only these panels on, the first of them the current one.
  void Show(const Names& panels, MenuManager& menu) {
    for (const auto& p : kPanels) t.Find(p)->SetActive(false);
    for (const auto& p : panels) t.Find(p)->SetActive(true);
    menu.currentPanel = t.Find(panels.front())->GetComponent<PanelManager>();
  }
  AdsManager* AddAds(bool online) {
    AdsManager* ads = t.Create("Ads")->AddComponent<AdsManager>();
    t.Create("Net")->AddComponent<InternetCheck>()->isNetAvailable = online;
    t.Step(1);
    return ads;
  }
  TestWorld t{rr::test::TestWorldOptions{.realAssets = false}};
};

TEST_F(MenuManagerTest, StartsOnTheMainMenuWithTheBackdropAndTheCanvas) {
  MenuManager* menu = Start();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(ActivePanels(), Names{"MainMenu"});
  EXPECT_TRUE(On("Backdrop"));
  EXPECT_TRUE(On("Canvas"));
  EXPECT_EQ(menu->currentPanel.Get(), t.Find("MainMenu")->GetComponent<PanelManager>());
  t.Find("Canvas")->SetActive(false);
  t.Advance(1.2);
  EXPECT_TRUE(On("Canvas"));  // shown again 1.2 s after start
}

TEST_F(MenuManagerTest, BackFollowsItsRulesFromEachStateOfThePanels) {
  struct Case {
    Names before;
    Names after;
  };
  const std::vector<Case> cases = {
      {{"MainMenu"}, {"Quit"}},     {{"MainMenu", "Settings"}, {"MainMenu"}}, {{"MainMenu", "Profile"}, {"MainMenu"}},
      {{"Settings"}, {"MainMenu"}}, {{"LevelSelection"}, {"ModeSelection"}},  {{"ModeSelection"}, {"Garage"}},
      {{"Garage"}, {"MainMenu"}},   {{"DailyReward"}, {"MainMenu"}},
  };
  MenuManager* menu = Start();
  ASSERT_NE(menu, nullptr);
  for (const Case& c : cases) {
    Show(c.before, *menu);
    menu->GoBack();
    EXPECT_EQ(ActivePanels(), c.after) << "back from " << c.before.front() << " and " << c.before.size() - 1 << " more";
  }
}

TEST_F(MenuManagerTest, ThePlayPathKeepsOnePanelOnAndBackWalksItHomeWithoutTheQuitPanel) {
  MenuManager* menu = Start();
  ASSERT_NE(menu, nullptr);
  menu->ShowVehicleSelectionPanel();
  EXPECT_EQ(ActivePanels(), Names{"Garage"});
  menu->ShowModeSelectionPanel();
  EXPECT_EQ(ActivePanels(), Names{"ModeSelection"});
  menu->SelectModeStunt();
  EXPECT_EQ(ActivePanels(), Names{"LevelSelection"});

  const Names walk[] = {{"ModeSelection"}, {"Garage"}, {"MainMenu"}, {"Quit"}};
  for (const Names& expected : walk) {
    menu->GoBack();
    EXPECT_EQ(ActivePanels(), expected);
  }
  EXPECT_FALSE(t.world().QuitRequested());
}

TEST_F(MenuManagerTest, BackToTheGaragePreparesItAgainFromTheSavedTruck) {
  MenuManager* menu = Start();
  ASSERT_NE(menu, nullptr);
  SavedProgress::SetInt("selectedItemIndex", 1);
  menu->ShowVehicleSelectionPanel();
  menu->ShowModeSelectionPanel();
  auto* garage = t.Find("Garage")->GetComponent<ItemSelection>();
  menu->GoBack();
  EXPECT_EQ(ActivePanels(), Names{"Garage"});
  EXPECT_EQ(garage->currentItemIndex, 1);
  EXPECT_TRUE(On("Garage/Truck1(copy)"));
  EXPECT_FALSE(On("Garage/Truck0(copy)"));
}

TEST_F(MenuManagerTest, QuitNoReturnsToTheMainMenuAndQuitYesEndsTheProgram) {
  MenuManager* menu = Start();
  ASSERT_NE(menu, nullptr);
  menu->ShowQuitPanel();
  EXPECT_EQ(ActivePanels(), Names{"Quit"});
  menu->OnQuit(false);
  EXPECT_EQ(ActivePanels(), Names{"MainMenu"});
  EXPECT_FALSE(t.world().QuitRequested());
  menu->ShowQuitPanel();
  menu->OnQuit(true);
  EXPECT_TRUE(t.world().QuitRequested());
}

TEST_F(MenuManagerTest, SettingsReplaceTheMainMenuAndClosingThemBringsItBack) {
  MenuManager* menu = Start();
  ASSERT_NE(menu, nullptr);
  menu->ShowSettingsPanel(true);
  EXPECT_EQ(ActivePanels(), Names{"Settings"});
  menu->ShowSettingsPanel(false);
  EXPECT_EQ(ActivePanels(), Names{"MainMenu"});
  // Opened over the garage (the coin bar is on every panel), closing goes home alone.
  menu->ShowVehicleSelectionPanel();
  menu->ShowSettingsPanel(true);
  menu->ShowSettingsPanel(false);
  EXPECT_EQ(ActivePanels(), Names{"MainMenu"});
}

TEST_F(MenuManagerTest, TheDailyRewardAndShopPanelsSwitchLikeTheOthers) {
  MenuManager* menu = Start();
  ASSERT_NE(menu, nullptr);
  menu->ShowDailyRewardPanel();
  EXPECT_EQ(ActivePanels(), Names{"DailyReward"});
  menu->HideDailyRewardPanel();
  EXPECT_EQ(ActivePanels(), Names{"MainMenu"});
  menu->ShowShopPanel();
  EXPECT_EQ(ActivePanels(), Names{"LevelSelection"});
  EXPECT_FALSE(SavedProgress::HasKey("modeSelected"));  // the shop's way writes no mode
}

TEST_F(MenuManagerTest, TheBackActionPressesBackExceptUnderTheLoadingPanel) {
  MenuManager* menu = Start();
  ASSERT_NE(menu, nullptr);
  menu->ShowVehicleSelectionPanel();
  t.world().Input().QueuePress("back");
  t.Step(1);
  EXPECT_EQ(ActivePanels(), Names{"MainMenu"});
  t.world().Input().QueueRelease("back");
  t.Step(1);
  EXPECT_EQ(ActivePanels(), Names{"MainMenu"});  // once per press

  menu->ShowVehicleSelectionPanel();
  t.Find("Loading")->SetActive(true);
  t.world().Input().QueuePress("back");
  t.Step(1);
  EXPECT_EQ(ActivePanels(), Names{"Garage"});
}

TEST_F(MenuManagerTest, StuntModeIsSavedAndOpensTheLevelSelection) {
  MenuManager* menu = Start();
  ASSERT_NE(menu, nullptr);
  SavedProgress::SetString("modeSelected", "open world");
  menu->ShowModeSelectionPanel();
  menu->SelectModeStunt();
  EXPECT_EQ(SavedProgress::GetString("modeSelected"), "stunts");
  EXPECT_EQ(ActivePanels(), Names{"LevelSelection"});
}

TEST_F(MenuManagerTest, SelectStuntSavesThePressedButtonAndNothingWhenNoneIsSelected) {
  MenuManager* menu = Start();
  ASSERT_NE(menu, nullptr);
  rr::UiEventSystem::Of(t.world()).SetSelected(nullptr);
  menu->SelectStunt();
  EXPECT_FALSE(SavedProgress::HasKey("stuntSelected"));
  rr::UiEventSystem::Of(t.world()).SetSelected(t.Find("ModeSelection/FreeRoam"));
  menu->SelectStunt();
  EXPECT_EQ(SavedProgress::GetString("stuntSelected"), "FreeRoam");
}

TEST_F(MenuManagerTest, FreeRoamWithoutItsSceneIsComingSoonAndLoadsNothing) {
  MenuManager* menu = Start(false);
  ASSERT_NE(menu, nullptr);
  auto* button = t.Find("ModeSelection/FreeRoam")->GetComponent<rr::Button>();
  EXPECT_FALSE(button->interactable);
  EXPECT_EQ(t.LabelText("ModeSelection/FreeRoam/Caption"), "Coming soon");
  menu->SelectModeFree();
  t.Advance(2);
  EXPECT_EQ(t.log().Count("Free roam is not in this build (no scene \"gameplay\")"), 1);
  EXPECT_FALSE(SavedProgress::HasKey("modeSelected"));
  EXPECT_FALSE(On("Loading"));
  EXPECT_TRUE(t.world().DataErrors().empty());
  EXPECT_EQ(t.world().Scenes().ActiveName(), "main");
}

TEST_F(MenuManagerTest, FreeRoamSavesOpenWorldAndLoadsGameplayOneSecondLater) {
  MenuManager* menu = Start(true);
  ASSERT_NE(menu, nullptr);
  auto* button = t.Find("ModeSelection/FreeRoam")->GetComponent<rr::Button>();
  EXPECT_TRUE(button->interactable);
  EXPECT_EQ(t.LabelText("ModeSelection/FreeRoam/Caption"), "Free Roam");
  menu->SelectModeFree();
  EXPECT_EQ(SavedProgress::GetString("modeSelected"), "open world");
  EXPECT_TRUE(On("Loading"));
  t.Advance(0.9);
  EXPECT_FALSE(t.world().Scenes().IsLoading());
  t.Advance(0.2);
  EXPECT_TRUE(t.world().Scenes().IsLoading());
  t.Advance(10);
  EXPECT_EQ(t.world().Scenes().ActiveName(), "gameplay");
  EXPECT_TRUE(t.world().DataErrors().empty());
}

TEST_F(MenuManagerTest, TheCoinsDialogsGreenButtonOnlySaysNoAdAvailableYet) {
  MenuManager* menu = Start();
  ASSERT_NE(menu, nullptr);
  AdsManager* ads = AddAds(true);
  SavedProgress::SetInt("totalCash", 1000);
  menu->WatchAdToAddCoins();
  EXPECT_TRUE(On("Box"));
  EXPECT_EQ(t.LabelText("Box/Title"), "Watch Ad?");
  EXPECT_EQ(t.LabelText("Box/Body"), "Watch Ad To Get 500 Coins");
  EXPECT_EQ(t.LabelText("Box/Green/Caption"), "Watch Ad Now");
  EXPECT_EQ(t.LabelText("Box/Red/Caption"), "Later");

  t.Find("Box/Green")->GetComponent<rr::Button>()->Click();
  EXPECT_FALSE(On("Box"));
  EXPECT_TRUE(On("Popup"));
  t.Advance(1.5);  // the message is typed in about a second
  EXPECT_EQ(t.LabelText("Popup/Message"), "No Ad Available Yet");
  t.Advance(3);
  EXPECT_FALSE(On("Popup"));
  EXPECT_EQ(SavedProgress::GetInt("totalCash"), 1000);
  EXPECT_TRUE(ads->Requests().empty());

  menu->WatchAdToAddCoins();
  t.Find("Box/Red")->GetComponent<rr::Button>()->Click();
  EXPECT_FALSE(On("Box"));
  EXPECT_FALSE(On("Popup"));
}

// What each transition's ad handler does with an ad manager, online and offline: the banner
// flag it leaves (unset: unchanged) and what it asked the ad manager for within 0.3 s.
TEST_F(MenuManagerTest, TransitionAdsFollowTheirTableOnlineAndOffline) {
  struct Case {
    const char* op;
    std::optional<bool> flagOnline, flagOffline;
    Names online, offline;
  };
  const Names both = {"mrec", "interstitial"};
  const Names bothThenHide = {"mrec", "interstitial", "hide mrec"};
  const Names hide = {"hide mrec"};
  const std::vector<Case> cases = {
      {"DailyRewardAdsCollect", true, {}, bothThenHide, hide},
      {"SettingSaveAds", true, {}, bothThenHide, hide},
      {"BtnExitAds", true, {}, both, {}},
      {"TruckSelectionAds", true, {}, both, {}},
      {"AvatarSaveAds", false, {}, both, {}},
      {"FlagSaveAds", false, {}, both, {}},
      {"NameSaveAds", false, {}, both, {}},
      {"LevelSelectAds", false, false, both, {}},
      {"TruckCustomizationTyreAds", true, {}, {"interstitial", "hide mrec"}, hide},
      {"TruckCustomizationLightAds", true, {}, {"interstitial", "hide mrec"}, hide},
      {"WhetherSelectAds", true, {}, {"interstitial"}, {}},
      {"ModeSelectAds", true, {}, {"interstitial"}, {}},
      {"PrivacyPolicyAds", {}, {}, hide, hide},
      {"MainMenuNextAds", {}, {}, hide, hide},
      {"ShowBaner", true, true, {"mrec"}, {"mrec"}},
      {"showMrec", {}, {}, {"mrec"}, {"mrec"}},
      {"SomeWaitHideBaner", {}, {}, hide, hide},
      {"DailyRewardAds", {}, {}, {}, {}},
  };
  MenuManager* menu = Start();
  ASSERT_NE(menu, nullptr);
  AdsManager* ads = AddAds(true);
  auto* net = t.Find("Net")->GetComponent<InternetCheck>();
  for (bool online : {true, false}) {
    net->isNetAvailable = online;
    for (const Case& c : cases) {
      for (bool start : {false, true}) {
        GlobalValues::HideBanner = start;
        const size_t before = ads->Requests().size();
        ASSERT_TRUE(t.world().Call(*menu, c.op)) << c.op;
        t.Advance(0.3);
        const Names asked(ads->Requests().begin() + static_cast<long>(before), ads->Requests().end());
        const std::optional<bool> flag = online ? c.flagOnline : c.flagOffline;
        EXPECT_EQ(static_cast<bool>(GlobalValues::HideBanner), flag.value_or(start))
            << c.op << (online ? " online" : " offline") << ", flag was " << start;
        EXPECT_EQ(asked, online ? c.online : c.offline) << c.op << (online ? " online" : " offline");
      }
    }
  }
}

TEST_F(MenuManagerTest, WithoutAnAdManagerTheAdHandlersSkipAndLevelSelectStillClearsTheFlag) {
  MenuManager* menu = Start();
  ASSERT_NE(menu, nullptr);
  GlobalValues::HideBanner = true;
  menu->LevelSelectAds();
  EXPECT_FALSE(GlobalValues::HideBanner);
  menu->DailyRewardAdsCollect();
  menu->showMrec();
  t.Advance(0.5);
  EXPECT_FALSE(GlobalValues::HideBanner);
}

}  // namespace
