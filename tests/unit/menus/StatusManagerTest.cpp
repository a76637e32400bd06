// The coin bar: a change is saved at once and the shown number counts to it a step a frame,
// landing on it exactly; balances stop at the int32 limits; its buttons reach the main menu
// when there is one and do nothing when there is none.
#include "core/SavedProgress.hpp"
#include "menus/MenuManager.hpp"
#include "menus/StatusManager.hpp"
#include "support/TestWorld.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

using rr::test::TestWorld;

// The cash tests put a balance in SavedProgress, load a small scene whose bar reads it, then call
// AddCash or DetuctCash directly and read the label back as text. Two values are compared: the
// saved balance, which must be right as soon as the call returns, and the label, which moves only
// as frames are stepped. CountOut ties them together by stepping until startCounter drops, so its
// last entry has to equal the saved balance. The later tests leave counting aside and check the
// shared instance pointer and the two buttons.
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

class StatusManagerTest : public ::testing::Test {
 protected:
  // The coin bar with its label, over a saved balance.
  StatusManager& Bar(int32_t saved) {
    // The balance is written before the scene loads, so the bar finds it when it starts; the frame
    // stepped afterwards lets that start run.
    SavedProgress::SetInt("totalCash", saved);
    // A fatal ASSERT_TRUE cannot be used here, because it returns without a value and this helper
    // returns a reference.
    EXPECT_TRUE(t.LoadScene(R"({ "objects": [
        { "name": "CoinBar", "components": [ { "type": "StatusManager",
            "fields": { "coinsText": { "ref": "coins" } } } ],
          "children": [ { "id": "coins", "name": "Coins", "components": [ { "type": "Text" } ] } ] } ] })"));
    t.Step(1);
    return *t.Find("CoinBar")->GetComponent<StatusManager>();
  }
  std::string Shown() { return t.LabelText("CoinBar/Coins"); }
  // Each frame's label until the count stops (at most `limit` frames).
  std::vector<std::string> CountOut(StatusManager& bar, int limit = 200) {
    std::vector<std::string> shown;
    // The flag is tested before each step and drops only on a frame that finds the target already
    // shown, so a finished count ends with its last number twice. The limit keeps a count that
    // never stops from hanging the test.
    for (int i = 0; i < limit && bar.startCounter; ++i) {
      t.Step(1);
      shown.push_back(Shown());
    }
    return shown;
  }
  TestWorld t{rr::test::TestWorldOptions{.realAssets = false}};
};

TEST_F(StatusManagerTest, AddingFiveHundredSavesAtOnceAndCountsTenAFrame) {
  StatusManager& bar = Bar(1000);
  EXPECT_EQ(Shown(), "1000");
  bar.AddCash(500);
  EXPECT_EQ(SavedProgress::GetInt("totalCash"), 1500);
  std::vector<std::string> expected;
  // 1010 to 1500 in tens is 50 frames; with the finishing frame the list has 51 entries.
  for (int v = 1010; v <= 1500; v += 10) expected.push_back(std::to_string(v));
  expected.push_back("1500");  // the frame that finds the count done
  EXPECT_EQ(CountOut(bar), expected);
  EXPECT_FALSE(bar.startCounter);
  t.Step(5);
  EXPECT_EQ(Shown(), "1500");
}

TEST_F(StatusManagerTest, ATakeDuringACountTurnsItToTheNewBalance) {
  StatusManager& bar = Bar(1000);
  bar.AddCash(500);
  // Thirty frames at 10 each bring the label from 1000 to 1300 while 1500 is already saved. The
  // take works on the saved 1500, not the shown 1300, and so leaves 1200.
  t.Step(30);
  EXPECT_EQ(Shown(), "1300");
  bar.DetuctCash(300);
  EXPECT_EQ(SavedProgress::GetInt("totalCash"), 1200);
  const std::vector<std::string> shown = CountOut(bar);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.front(), "1290");
  EXPECT_EQ(shown.back(), "1200");
  // From 1300 down to 1200 is ten steps of 10, plus the finishing frame.
  EXPECT_EQ(shown.size(), 11u);
  EXPECT_EQ(bar.coinValue, 1200);
}

TEST_F(StatusManagerTest, EveryChangeLandsExactlyWithinSixtyFrames) {
  struct Case {
    int32_t saved;
    int amount;
    int32_t balance;
  };
  // A negative amount takes coins through AddCash. 2147483000 + 1000 would be 2147484000 and stops
  // at 2147483647, while kMin + kMax is exactly -1 and must not be clamped although the count
  // covers 2147483647 coins.
  for (Case c : {Case{1000, 5, 1005}, Case{1000, -7, 993}, Case{0, 601, 601}, Case{0, 1234, 1234},
                 Case{100, 1000000, 1000100}, Case{1000000, -999999, 1}, Case{2147483000, 1000, kMax},
                 Case{-2147483000, -1000, kMin}, Case{kMin, kMax, -1}}) {
    SCOPED_TRACE(std::to_string(c.saved) + " + " + std::to_string(c.amount));
    StatusManager& bar = Bar(c.saved);
    bar.AddCash(c.amount);
    EXPECT_EQ(SavedProgress::GetInt("totalCash"), c.balance);
    const std::vector<std::string> shown = CountOut(bar);
    // Sixty counting frames at most, plus the one that finds the count done.
    EXPECT_LE(shown.size(), 61u);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), std::to_string(c.balance));
    EXPECT_EQ(bar.coinValue, c.balance);
  }
}

TEST_F(StatusManagerTest, TakingCoinsSaturatesAndCountsAcrossTheWholeRange) {
  StatusManager& bar = Bar(0);
  bar.DetuctCash(kMin);  // taking away the lowest amount adds 2^31, one past the top
  EXPECT_EQ(SavedProgress::GetInt("totalCash"), kMax);
  EXPECT_EQ(CountOut(bar).back(), std::to_string(kMax));

  SavedProgress::SetInt("totalCash", kMin + 5);
  bar.DetuctCash(kMax);  // shown at the top, counted down to the bottom
  EXPECT_EQ(SavedProgress::GetInt("totalCash"), kMin);
  // The label goes from kMax to kMin, a distance of 4294967295 that does not fit in an int32, so
  // this catches a step worked out in 32 bits.
  const std::vector<std::string> shown = CountOut(bar);
  EXPECT_LE(shown.size(), 61u);
  EXPECT_EQ(shown.back(), std::to_string(kMin));
}

TEST_F(StatusManagerTest, AChangeStartsFromTheSavedBalanceAndEnablingShowsIt) {
  StatusManager& bar = Bar(1000);
  SavedProgress::SetInt("totalCash", 1500);  // paid by something other than the bar
  EXPECT_EQ(Shown(), "1000");
  // The label still says 1000, but the take must start from the saved 1500 and give 1300; starting
  // from the label would save 800 and lose the outside payment.
  bar.DetuctCash(200);
  EXPECT_EQ(SavedProgress::GetInt("totalCash"), 1300);
  EXPECT_EQ(CountOut(bar).back(), "1300");

  t.Find("CoinBar")->SetActive(false);
  SavedProgress::SetInt("totalCash", 40);
  t.Find("CoinBar")->SetActive(true);
  // No frame is stepped after enabling, so the label must be refreshed by the enabling itself and
  // without a count.
  EXPECT_EQ(Shown(), "40");
}

TEST_F(StatusManagerTest, InstanceIsTheLiveBar) {
  rr::SceneObject* first = t.Create("First");
  StatusManager* a = first->AddComponent<StatusManager>();
  EXPECT_EQ(StatusManager::instance, a);
  StatusManager* b = t.Create("Second")->AddComponent<StatusManager>();
  EXPECT_EQ(StatusManager::instance, b);
  // The older bar goes while the newer one is the instance. Its teardown must not clear a pointer
  // that no longer refers to it; only the end of the current instance may.
  t.world().Destroy(first);
  t.Step(1);
  EXPECT_EQ(StatusManager::instance, b);
  t.world().Destroy(&b->Owner());
  t.Step(1);
  EXPECT_FALSE(StatusManager::instance);
}

TEST_F(StatusManagerTest, WithoutAMainMenuSettingsAndBackDoNothing) {
  StatusManager& bar = Bar(0);
  EXPECT_FALSE(bar.menuManager);
  bar.OnSettingsClick();
  bar.OnBackClick();
  EXPECT_TRUE(t.log().Contains("Setting button clicked"));
}

TEST_F(StatusManagerTest, SettingsAndBackReachTheMainMenuFoundAtStart) {
  ASSERT_TRUE(t.LoadScene(R"({ "objects": [
      { "id": "menu", "name": "Menu", "components": [ { "type": "MenuManager", "fields": {
          "mainMenuPanel": { "ref": "main" }, "settingsPanel": { "ref": "settings" },
          "quitPanel": { "ref": "quit" } } } ] },
      { "id": "main", "name": "Main", "components": [ { "type": "PanelManager" } ] },
      { "id": "settings", "name": "Settings", "active": false, "components": [ { "type": "PanelManager" } ] },
      { "id": "quit", "name": "Quit", "active": false, "components": [ { "type": "PanelManager" } ] },
      { "name": "CoinBar", "components": [ { "type": "StatusManager" } ] } ] })"));
  t.Step(1);
  StatusManager& bar = *t.Find("CoinBar")->GetComponent<StatusManager>();
  // The scene sets no fields on the bar, so this reference can only come from the bar's own search
  // for the menu.
  EXPECT_EQ(bar.menuManager.Get(), t.Find("Menu")->GetComponent<MenuManager>());
  bar.OnSettingsClick();
  EXPECT_TRUE(t.Find("Settings")->ActiveSelf());
  EXPECT_FALSE(t.Find("Main")->ActiveSelf());
  bar.OnBackClick();  // settings over the main menu: back closes the settings
  EXPECT_FALSE(t.Find("Settings")->ActiveSelf());
}

}  // namespace
