// The garage: the states of the main button (buy, select, play), buying with the saved coins,
// browsing round the catalogue, the model's place on the platform, out-of-range saved indices,
// the ad unlock and its notice, the catalogue's data errors, and the real catalogue against the
// gameplay scene's trucks.
#include "ads/AdsManager.hpp"
#include "core/SavedProgress.hpp"
#include "menus/ItemSelection.hpp"
#include "menus/StatusManager.hpp"
#include "platform/engine/scene/DataTable.hpp"
#include "platform/engine/ui/Button.hpp"
#include "platform/engine/ui/Image.hpp"
#include "platform/engine/ui/UiEventSystem.hpp"
#include "support/TestWorld.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

using rr::test::TestWorld;

// One row of a made-up catalogue. Its place in the vector is the index that the saved selection,
// the model name M<i> and the standing height are all derived from, so reordering rows changes
// what a test expects.
struct Truck {
  std::string name;
  int cost;
};

class ItemSelectionTest : public ::testing::Test {
 protected:
  // The garage panel with its main and ad buttons, a browse button under the overlay, the notice, over a catalogue
  // of the given trucks (model "M<i>" each, standing at y = 1 + i).
  ItemSelection& Load(const std::vector<Truck>& trucks, const std::string& extraFields = "") {
    // The loop builds both halves of each truck: a prefab file holding the model and the catalogue
    // entry that points at it. For i = 1 that is prefabs/m1.json with an object named M1, and an
    // entry standing at [0, 2, 0]. The comma goes before every entry but the first, so the joined
    // list stays valid JSON.
    std::string items;
    for (size_t i = 0; i < trucks.size(); ++i) {
      const std::string n = std::to_string(i);
      t.WriteAsset("prefabs/m" + n + ".json", R"({ "name": "M)" + n + R"(" })");
      items += std::string(i ? "," : "") + R"({ "itemName": ")" + trucks[i].name +
               R"(", "itemGObj": { "asset": "prefabs/m)" + n + R"(.json" }, "itemCoin_Cost": )" +
               std::to_string(trucks[i].cost) +
               R"(, "speed": 0.733, "grip": 0.5, "nitro": 0.25, "handling": 1, "instantiatingPos": [0, )" +
               std::to_string(1 + i) + R"(, 0] })";
    }
    // The catalogue has to be written before LoadScene, because the garage in the scene refers to
    // it by this path.
    t.WriteAsset("data/trucks.json", R"({ "type": "ItemData_Scriptable", "fields": { "item": [ )" + items + " ] } }");
    t.WriteAsset("ui/select.json", R"({ "type": "Sprite" })");
    std::vector<std::string> errors;
    // The overlay comes after Next among the canvas children and is stretched over the whole
    // canvas, so once active it lies on top of the button and catches its clicks. EXPECT_TRUE is
    // used because a GoogleTest ASSERT cannot stand in a function that returns a value.
    EXPECT_TRUE(t.LoadScene(R"({ "objects": [
      { "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
        { "name": "Next", "rect": { "sizeDelta": [200, 100] }, "components": [ { "type": "Image" },
          { "type": "Button", "fields": { "onClick": [
            { "target": "garage", "type": "ItemSelection", "call": "NextItem" } ] } } ] },
        { "id": "overlay", "name": "Overlay", "active": false, "rect": { "anchorMin": [0, 0], "anchorMax": [1, 1] },
          "components": [ { "type": "Image" } ] } ] },
      { "id": "notice", "name": "NoAd", "active": false },
      { "id": "name", "name": "TruckName", "components": [ { "type": "Text" } ] },
      { "id": "main", "name": "MainButton", "components": [ { "type": "Image" }, { "type": "Button" } ],
        "children": [ { "id": "caption", "name": "Caption", "components": [ { "type": "Text" } ] } ] },
      { "id": "ad", "name": "AdButton", "components": [ { "type": "Image" }, { "type": "Button" } ] },
      { "id": "speed", "name": "SpeedBar", "components": [ { "type": "Image" } ] },
      { "id": "speedText", "name": "SpeedText", "components": [ { "type": "Text" } ] },
      { "id": "garage", "name": "Garage", "components": [ { "type": "ItemSelection", "fields": {
          "LoadingadBg": { "ref": "overlay" }, "AdsNotAvail": { "ref": "notice" },
          "itemData_scriptable": { "asset": "data/trucks.json" }, "itemNameText": { "ref": "name" },
          "purchaseItem_WithCoinButtonText": { "ref": "caption" }, "purchaseItem_WithCoinButton": { "ref": "main" },
          "purchaseItem_WithAdButton": { "ref": "ad" }, "speedImageFiller": { "ref": "speed" },
          "speedPercentText": { "ref": "speedText" } )" +
                                extraFields + R"( } } ] } ] })",
                            &errors))
        << (errors.empty() ? "" : errors[0]);
    t.Step(1);
    return *t.Find("Garage")->GetComponent<ItemSelection>();
  }
  // The garage as the main menu opens it.
  ItemSelection& Open(const std::vector<Truck>& trucks, const std::string& extraFields = "") {
    // Load alone leaves InitializeData uncalled. Tests that need to call it several times, or that
    // look only at the loaded data, use Load directly.
    ItemSelection& g = Load(trucks, extraFields);
    g.InitializeData();
    return g;
  }
  std::string Caption() { return t.LabelText("MainButton/Caption"); }
  bool Clickable() { return t.Find("MainButton")->GetComponent<rr::Button>()->interactable; }
  bool AdButtonShown() { return t.Find("AdButton")->ActiveSelf(); }
  // Runs the button's own click instead of calling the garage, so what happens depends on the
  // handler attached to the button and on the state of the truck shown: a locked truck is bought,
  // an owned one is selected.
  void Press() { t.Find("MainButton")->GetComponent<rr::Button>()->Click(); }
  // The garage keeps its models as children of its own object, and each instance bears the
  // prefab's name with "(copy)" added, so truck 1 is found at Garage/M1(copy).
  rr::SceneObject* Model(int i) { return t.Find("Garage/M" + std::to_string(i) + "(copy)"); }
  int Coins() { return SavedProgress::GetInt("totalCash", 0); }
  // Ownership is saved under the name of the model instance, not under the truck's index or
  // display name. For truck 1 the key is M1(copy), and its presence is what counts here, whatever
  // value it holds.
  static bool Owned(int i) { return SavedProgress::HasKey("M" + std::to_string(i) + "(copy)"); }
  AdsManager* AddAds() {
    AdsManager* ads = t.Create("Ads")->AddComponent<AdsManager>();
    t.Step(1);
    return ads;
  }

  // These tests work on the assets they write themselves. The catalogue test at the end takes a
  // default world instead, because it reads the real scene and truck files.
  TestWorld t{rr::test::TestWorldOptions{.realAssets = false}};
};

// The tests rely on these prices: 3000 is the boundary for the coin checks on truck 1, and 5000 is
// what remains of 8000 after buying it. Changing a price means reworking those figures.
const std::vector<Truck> kTrucks = {{"Hauler", 0}, {"Rat", 3000}, {"Beast", 5000}};

TEST_F(ItemSelectionTest, FirstStartShowsTruckZeroReadyToPlayWithoutTheAdButton) {
  // With a manager present, the hidden ad button can only be due to the truck being available
  // already. Without one the button would be hidden in any case and the check would prove nothing.
  AddAds();
  ItemSelection& g = Open(kTrucks);
  EXPECT_EQ(g.currentItemIndex, 0);
  EXPECT_TRUE(Model(0)->ActiveSelf());
  EXPECT_FALSE(Model(1)->ActiveSelf());
  EXPECT_EQ(t.LabelText("TruckName"), "Hauler");
  EXPECT_EQ(Caption(), "Play");
  EXPECT_TRUE(Clickable());
  EXPECT_FALSE(AdButtonShown());
  EXPECT_TRUE(g.can_select);
}

TEST_F(ItemSelectionTest, TheBarsShowTheStatsAsPercentages) {
  Open(kTrucks);
  EXPECT_FLOAT_EQ(t.Find("SpeedBar")->GetComponent<rr::Image>()->fillAmount, 0.733f);
  EXPECT_EQ(t.LabelText("SpeedText"), "73%");
}

TEST_F(ItemSelectionTest, ALockedTruckOffersItsPriceWhenTheSavedCoinsCoverIt) {
  AddAds();
  ItemSelection& g = Open(kTrucks);
  g.NextItem();
  struct Case {
    int coins;
    const char* caption;
    bool clickable;
  };
  // 2999 and 3000 lie on either side of the price, which pins the rule to coins >= cost. ShowItem
  // is called after each change because the caption and the button state are worked out when the
  // truck is drawn, not when the saved coins change.
  for (Case c : {Case{2500, "Not Enough Coins", false}, Case{2999, "Not Enough Coins", false},
                 Case{3000, "Unlock in- 3000 Coins", true}, Case{9999, "Unlock in- 3000 Coins", true}}) {
    SCOPED_TRACE(c.coins);
    SavedProgress::SetInt("totalCash", c.coins);
    g.ShowItem();
    EXPECT_EQ(Caption(), c.caption);
    EXPECT_EQ(Clickable(), c.clickable);
    EXPECT_TRUE(AdButtonShown());
    EXPECT_FALSE(g.can_select);
  }
}

TEST_F(ItemSelectionTest, APressWithTooFewCoinsBuysNothing) {
  SavedProgress::SetInt("totalCash", 2500);
  ItemSelection& g = Open(kTrucks);
  g.NextItem();
  // The purchase method is called directly, past the disabled button, so it has to compare coins
  // and price itself. 2500 against 3000 must leave both the coins and the ownership key untouched.
  g.Select_BuyItem_Coin();
  EXPECT_EQ(Coins(), 2500);
  EXPECT_FALSE(Owned(1));
}

// Paying with and without the coin bar on the scene (the bar's figure lags while it counts).
class ItemSelectionPayTest : public ItemSelectionTest, public ::testing::WithParamInterface<bool> {
 protected:
  // Opens the garage and, when the parameter is true, adds a StatusManager and steps once so that
  // it is running before the first purchase. With false there is no bar in the scene, and the
  // purchase must still take the coins.
  ItemSelection& OpenAtTheBar(const std::vector<Truck>& trucks) {
    ItemSelection& g = Open(trucks);
    if (GetParam()) {
      t.Create("CoinBar")->AddComponent<StatusManager>();
      t.Step(1);
    }
    return g;
  }
};

TEST_P(ItemSelectionPayTest, BuyingTakesThePriceAndOffersSelectionWithoutSelecting) {
  // Exactly the price, so the purchase must go through and leave 0.
  SavedProgress::SetInt("totalCash", 3000);
  ItemSelection& g = OpenAtTheBar(kTrucks);
  g.NextItem();
  Press();
  EXPECT_EQ(Coins(), 0);
  EXPECT_TRUE(Owned(1));
  EXPECT_EQ(Caption(), "Select");
  EXPECT_TRUE(g.can_select);
  EXPECT_EQ(g.selectedItemIndex, 0);
  // The key is still missing altogether. So neither the purchase nor opening the garage with no
  // saved selection writes one; only the second press does.
  EXPECT_FALSE(SavedProgress::HasKey("selectedItemIndex"));
  // The next press selects it, and it is ready to play the next time it is shown.
  Press();
  EXPECT_EQ(g.selectedItemIndex, 1);
  EXPECT_EQ(SavedProgress::GetInt("selectedItemIndex", -1), 1);
  EXPECT_EQ(Coins(), 0);
  // The caption is read after a redraw. The test does not require the selecting press itself to
  // change it to Play.
  g.ShowItem();
  EXPECT_EQ(Caption(), "Play");
}

TEST_P(ItemSelectionPayTest, ASecondPurchaseTheCoinsNoLongerCoverIsRefused) {
  SavedProgress::SetInt("totalCash", 1500);
  // 1500 covers either truck but not both: after the first purchase 500 is left against a price of
  // 1000. A check against the bar's lagging 1500 would let the second purchase through.
  ItemSelection& g = OpenAtTheBar({{"Hauler", 0}, {"Rat", 1000}, {"Beast", 1000}});
  g.NextItem();
  Press();
  g.NextItem();
  Press();  // the same frame: a coin bar still shows 1500
  // Gives the bar time to finish counting before anything is compared. By then the saved coins and
  // the bar's coinValue must both be 500, so a bar that wrote an old figure back to the save late
  // would be caught too.
  t.Step(100);
  EXPECT_EQ(Coins(), 500);
  EXPECT_TRUE(Owned(1));
  EXPECT_FALSE(Owned(2));
  EXPECT_EQ(Caption(), "Not Enough Coins");
  if (GetParam()) {
    ASSERT_TRUE(StatusManager::instance);
    EXPECT_EQ(StatusManager::instance->coinValue, 500);
  }
}

// Bool() runs every pay test twice, once without and once with the bar, and the lambda turns the
// parameter into a readable test name.
INSTANTIATE_TEST_SUITE_P(CoinBar, ItemSelectionPayTest, ::testing::Bool(),
                         [](const auto& p) { return p.param ? "ThroughTheCoinBar" : "WithoutACoinBar"; });

TEST_F(ItemSelectionTest, BrowsingGoesRoundTheCatalogueBothWays) {
  ItemSelection& g = Open(kTrucks);
  // A browse method and the index it must lead to. The steps build on each other from truck 0, so
  // their order matters.
  struct Step {
    void (ItemSelection::*browse)();
    int shown;
  };
  // The path is 0, 2, 1, 2, 0, 1. The first step wraps backwards from the first truck to the last,
  // and the fourth wraps forwards from the last to the first.
  for (Step s :
       {Step{&ItemSelection::PreviousItem, 2}, Step{&ItemSelection::PreviousItem, 1}, Step{&ItemSelection::NextItem, 2},
        Step{&ItemSelection::NextItem, 0}, Step{&ItemSelection::NextItem, 1}}) {
    (g.*s.browse)();
    EXPECT_EQ(g.currentItemIndex, s.shown);
    // Checks all three models each time, since a browse has to switch the old model off as well as
    // the new one on.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Model(i)->ActiveSelf(), i == s.shown) << "model " << i;
    EXPECT_EQ(t.LabelText("TruckName"), kTrucks[static_cast<size_t>(s.shown)].name);
  }
}

TEST_F(ItemSelectionTest, AShownModelStandsHalfAMetreAboveItsPlaceHoweverOftenItIsShown) {
  ItemSelection& g = Open(kTrucks);
  EXPECT_FLOAT_EQ(Model(0)->transform.Position().y, 1.5f);
  // The height must be set from the catalogue position each time and never added to the current
  // one. Truck 0 stands at 1 + 0.5 = 1.5; if every show raised it by another half metre, these ten
  // calls alone would take it to 6.5.
  for (int i = 0; i < 10; ++i) g.ShowItem();
  // Six steps through three trucks are two full rounds, so the garage ends on truck 0 again and
  // each model has been shown anew on the way.
  for (int i = 0; i < 6; ++i) g.NextItem();
  EXPECT_FLOAT_EQ(Model(0)->transform.Position().y, 1.5f);
  EXPECT_FLOAT_EQ(Model(1)->transform.Position().y, 2.5f);
}

class ItemSelectionSavedIndexTest : public ItemSelectionTest, public ::testing::WithParamInterface<int> {};

TEST_P(ItemSelectionSavedIndexTest, ASavedTruckOutsideTheCatalogueReadsAsTruckZero) {
  SavedProgress::SetInt("selectedItemIndex", GetParam());
  ItemSelection& g = Open(kTrucks);
  EXPECT_EQ(g.currentItemIndex, 0);
  EXPECT_EQ(g.selectedItemIndex, 0);
  EXPECT_TRUE(Model(0)->ActiveSelf());
  EXPECT_EQ(Caption(), "Play");
  // The fallback to truck 0 is not silent: the warning has to name the rejected index and the size
  // of the catalogue.
  EXPECT_TRUE(t.log().Contains("ItemSelection: saved truck " + std::to_string(GetParam()) +
                               " is not in the catalogue of 3 trucks; truck 0 is shown"));
}

// 3 is the first index past the end of a three-truck catalogue and catches an off-by-one check; 42
// lies far outside and -1 below the range. GoogleTest names cannot contain a minus sign, so
// negative values share the name Negative, and a second negative value would need a name of its
// own.
INSTANTIATE_TEST_SUITE_P(OutOfRange, ItemSelectionSavedIndexTest, ::testing::Values(42, 3, -1), [](const auto& p) {
  return p.param < 0 ? std::string("Negative") : "Is" + std::to_string(p.param);
});

TEST_F(ItemSelectionTest, ASavedTruckInTheCatalogueIsShownAndSelected) {
  SavedProgress::SetInt("selectedItemIndex", 2);
  // The save also holds the ownership key, as it would after truck 2 had been bought and then
  // selected.
  SavedProgress::SetInt("M2(copy)", 1);
  ItemSelection& g = Open(kTrucks);
  EXPECT_EQ(g.currentItemIndex, 2);
  EXPECT_TRUE(Model(2)->ActiveSelf());
  EXPECT_FALSE(Model(0)->ActiveSelf());
  EXPECT_EQ(Caption(), "Play");
}

TEST_F(ItemSelectionTest, AThumbnailShowsTheTruckItsNameNumbers) {
  ItemSelection& g = Open(kTrucks);
  auto* ui = t.world().GetSystem<rr::UiEventSystem>();
  ASSERT_NE(ui, nullptr);
  struct Case {
    const char* thumbnail;
    int shown;
    bool warned;
  };
  // The name of the selected UI object is read as an index. "Thumb" is no number and leaves the
  // current truck in place without a warning, while 7 and -1 are numbers outside 0 to 2 and fall
  // back to truck 0 with one. The order matters: "Thumb" and -1 each follow a 2, so staying put
  // and falling back to 0 give different results.
  for (Case c : {Case{"2", 2, false}, Case{"Thumb", 2, false}, Case{"1", 1, false}, Case{"7", 0, true},
                 Case{"2", 2, false}, Case{"-1", 0, true}}) {
    SCOPED_TRACE(c.thumbnail);
    // Cleared for each case, so a warning from an earlier thumbnail cannot count for this one.
    t.log().Clear();
    ui->SetSelected(t.Create(c.thumbnail));
    g.SelectItemIndex();
    EXPECT_EQ(g.currentItemIndex, c.shown);
    EXPECT_TRUE(Model(c.shown)->ActiveSelf());
    EXPECT_EQ(t.log().Contains("ItemSelection: thumbnail " + std::string(c.thumbnail) +
                               " is not in the catalogue of 3 trucks; truck 0 is shown"),
              c.warned);
  }
}

TEST_F(ItemSelectionTest, OpeningTheGarageThreeTimesStillMakesOnePressOneAction) {
  SavedProgress::SetInt("totalCash", 8000);
  ItemSelection& g = Load(kTrucks);
  // Repeated opening must not leave several purchases or selections hanging on one press. The
  // figures follow from single actions: 8000 - 3000 = 5000 after the first press, the second press
  // only selects, and the 5000 left just covers the next truck.
  for (int i = 0; i < 3; ++i) g.InitializeData();
  g.NextItem();
  Press();
  EXPECT_EQ(Coins(), 5000);
  Press();
  EXPECT_EQ(SavedProgress::GetInt("selectedItemIndex", -1), 1);
  g.NextItem();
  EXPECT_EQ(Caption(), "Unlock in- 5000 Coins");
}

TEST_F(ItemSelectionTest, AnAdUnlockBuysTheTruckShownWhenTheAdWasWatched) {
  AddAds();
  SavedProgress::SetInt("totalCash", 100);
  ItemSelection& g = Open(kTrucks);
  // This click goes through the canvas, and it has to work here first. Otherwise the later click
  // that changes nothing could not be put down to the overlay.
  ASSERT_TRUE(t.Click("Canvas/Next"));
  ASSERT_EQ(g.currentItemIndex, 1);
  // Called directly, as the step that follows a watched ad. It raises the overlay at once and
  // grants the truck after about two seconds: nothing is owned at 1.9 s, and the truck is owned at
  // 2.1 s.
  g.DelayAdsBuy();
  EXPECT_TRUE(t.Find("Canvas/Overlay")->ActiveSelf());
  // The overlay takes the press meant for the browse button...
  ASSERT_TRUE(t.Click("Canvas/Next"));
  EXPECT_EQ(g.currentItemIndex, 1);
  // ...and a browse that gets through all the same does not change the truck being unlocked.
  g.NextItem();
  t.Advance(1.9);
  EXPECT_FALSE(Owned(1));
  t.Advance(0.2);
  // The truck to unlock is fixed when the delay starts. Truck 1 was on show then and is the one
  // granted, although truck 2 is on show now.
  EXPECT_TRUE(Owned(1));
  EXPECT_FALSE(Owned(2));
  EXPECT_FALSE(t.Find("Canvas/Overlay")->ActiveSelf());
  // An ad unlock costs no coins, so the 100 stay, even though they would never have covered the
  // price of 3000.
  EXPECT_EQ(Coins(), 100);
  EXPECT_EQ(g.currentItemIndex, 2);
  // The garage stays on truck 2 after the unlock, and its caption still describes that truck: 100
  // coins against 5000.
  EXPECT_EQ(Caption(), "Not Enough Coins");
  g.PreviousItem();
  EXPECT_EQ(Caption(), "Select");
  EXPECT_FALSE(AdButtonShown());
}

TEST_F(ItemSelectionTest, TheAdButtonShowsOnALockedTruckOnlyWhenThereIsAnAdManager) {
  ItemSelection& g = Open(kTrucks);
  g.NextItem();
  EXPECT_FALSE(AdButtonShown());
  g.RewardCarAds();  // no ad manager: nothing happens
  EXPECT_FALSE(t.Find("NoAd")->ActiveSelf());
  AddAds();
  // The manager's presence is looked up when a truck is drawn, so the button appears only after
  // this redraw.
  g.ShowItem();
  EXPECT_TRUE(AdButtonShown());
}

TEST_F(ItemSelectionTest, TheAdButtonUnlocksOnAnEarnedRewardAndShowsTheNoticeWhenAnInterstitialStoodIn) {
  // Only interstitials fill: the interstitial stands in and the request fails after it closes.
  ASSERT_TRUE(t.ConfigureAds(R"({"max":{"formats":{"rewarded":{"script":["nofill","repeat-last"]}}},
                                 "admob":{"formats":{"rewarded":{"script":["nofill","repeat-last"]}}}})"));
  AdsManager* ads = AddAds();
  ItemSelection& g = Open(kTrucks);
  g.NextItem();
  // Leaves time for the interstitial to load, so that one is ready to stand in when the reward is
  // asked for.
  t.Advance(6);
  g.RewardCarAds();
  EXPECT_FALSE(t.Find("NoAd")->ActiveSelf()) << "no answer inside the request";
  EXPECT_EQ(ads->Requests(), (std::vector<std::string>{"mrec", "rewarded"}));
  t.Advance(5.5);  // the interstitial closes after 5 s, the answer 0.3 s later
  EXPECT_TRUE(t.Find("NoAd")->ActiveSelf());
  EXPECT_FALSE(Owned(1));
  // The answer came at about 5.3 s and the clock now stands at 7.6 s, so the notice must take
  // itself down within roughly 2.3 s.
  t.Advance(2.1);
  EXPECT_FALSE(t.Find("NoAd")->ActiveSelf());

  // A rewarded ad that pays: the truck is bought after the ad's loading delay.
  ASSERT_TRUE(t.ConfigureAds("{}"));
  // Clearing the flag and loading again fetches a rewarded ad under the new settings, since the
  // earlier attempts ended without one.
  ads->isRewardedReady = false;
  ads->LoadMaxRewarded();
  t.Advance(1);
  g.RewardCarAds();
  t.Advance(5.5);
  EXPECT_FALSE(t.Find("NoAd")->ActiveSelf());
  // The ad has closed by now, but the truck is granted through the same two-second delay as above.
  // The further 3 s cover it.
  t.Advance(3);
  EXPECT_TRUE(Owned(1));
}

TEST_F(ItemSelectionTest, TheSelectionGoesToTheSecondKeyOnlyWhenOneIsNamed) {
  ItemSelection& g = Open(kTrucks);
  g.Select_BuyItem_Coin();
  EXPECT_EQ(SavedProgress::GetInt("selectedItemIndex", -1), 0);
  EXPECT_FALSE(SavedProgress::HasKey(""));
  // With a key named in this field, the same call saves the selected index there. Truck 0 is on
  // show, so the value is 0.
  g.stringWRTSelectionFor = "garageTruck";
  g.Select_BuyItem_Coin();
  EXPECT_EQ(SavedProgress::GetInt("garageTruck", -1), 0);
}

TEST_F(ItemSelectionTest, TwoTrucksWithOneNameAreADataError) {
  // Load is enough here, because the duplicate is found when the data is read and not when the
  // garage opens. The error points at the later entry, index 2, and names the earlier one, index
  // 0, as the holder of the name.
  Load({{"Hauler", 0}, {"Rat", 1000}, {"Hauler", 2000}});
  EXPECT_EQ(
      t.world().DataErrors(),
      (std::vector<std::string>{"data/trucks.json: /item/2/itemName: \"Hauler\" is already the name of /item/0"}));
}

// The real catalogue: one truck for each of the gameplay scene's trucks, in the same order, each
// shown by the display copy of that truck, with bars worked out from the truck's own tuning.
TEST(TruckCatalogueTest, FollowsTheGameplayTrucksAndTheirTuning) {
  TestWorld t;
  // A file that cannot be read fails the expectation but yields an empty object, so the parser
  // does not throw and the test goes on to report what is missing.
  const auto read = [&](const std::string& file) {
    const std::optional<std::string> text = rr::DataTable::ReadAsset(t.world(), file, "the test's data");
    EXPECT_TRUE(text) << file;
    return nlohmann::json::parse(text.value_or("{}"));
  };
  std::vector<std::string> gameplay;
  // Walks the scene tree to any depth and gathers the truck paths of each LevelManager in list
  // order. It is a std::function because the lambda has to call itself for the children.
  const std::function<void(const nlohmann::json&)> find = [&](const nlohmann::json& objects) {
    for (const auto& o : objects) {
      for (const auto& c : o.value("components", nlohmann::json::array()))
        if (c["type"] == "LevelManager")
          for (const auto& truck : c["fields"]["playerVehicle"]) gameplay.push_back(truck["asset"]);
      find(o.value("children", nlohmann::json::array()));
    }
  };
  find(read("scenes/game.json")["objects"]);
  // Without this check an empty truck list and an empty catalogue would match, and the loop below
  // would pass without comparing anything.
  ASSERT_FALSE(gameplay.empty());

  std::vector<std::string> errors;
  ASSERT_TRUE(t.LoadScene(R"({ "objects": [ { "name": "Garage", "components": [ { "type": "ItemSelection",
      "fields": { "itemData_scriptable": { "asset": "data/trucks.json" } } } ] } ] })",
                          &errors))
      << (errors.empty() ? "" : errors[0]);
  const ItemSelection& g = *t.Find("Garage")->GetComponent<ItemSelection>();
  const std::vector<ItemDataInfo>& catalogue = g.itemData_scriptable->item;
  // Has to stop the test on a mismatch, because the loop uses one index for both lists.
  ASSERT_EQ(catalogue.size(), gameplay.size());
  EXPECT_TRUE(g.itemData_scriptable->Check("data/trucks.json").empty());
  // Only the first four prices are fixed here. Trucks after them may cost anything, but their
  // models and bars are still checked.
  const int prices[] = {0, 2000, 5000, 9000};
  for (size_t i = 0; i < catalogue.size(); ++i) {
    SCOPED_TRACE(gameplay[i]);
    // Keeps what follows the last slash, so the display copy must have the same file name as the
    // gameplay truck and differ only in its folder.
    const std::string file = gameplay[i].substr(gameplay[i].rfind('/') + 1);
    EXPECT_EQ(catalogue[i].itemGObj.Path(), "prefabs/trucks/display/" + file);
    if (i < std::size(prices)) {
      EXPECT_EQ(catalogue[i].itemCoin_Cost, prices[i]);
    }

    const nlohmann::json truck = read(gameplay[i]);
    nlohmann::json controller, booster;
    for (const auto& c : truck["components"]) {
      if (c["type"] == "VehicleController") controller = c["fields"];
      if (c["type"] == "VehicleBoosterEffect") booster = c["fields"];
    }
    double grip = 0;
    int wheels = 0;
    // Wheels are looked for among the truck's direct children only; one nested deeper would not
    // count towards the mean.
    for (const auto& child : truck["children"])
      for (const auto& c : child.value("components", nlohmann::json::array()))
        if (c["type"] == "Wheel") grip += c["fields"]["grip"].get<double>(), ++wheels;
    // Guards the division by the number of wheels below.
    ASSERT_GT(wheels, 0);
    // Top speed out of 150 km/h, grip out of 2, NOS force out of 125, and steering as the mean of
    // the lock out of 40 degrees and the steering rate out of 125 degrees a second.
    EXPECT_NEAR(catalogue[i].speed, controller["topSpeed"].get<double>() / 150, 0.001);
    // The sum is first averaged over the wheels and then scaled: four wheels of grip 1 give 4 / 4
    // / 2 = 0.5.
    EXPECT_NEAR(catalogue[i].grip, grip / wheels / 2, 0.001);
    EXPECT_NEAR(catalogue[i].nitro, booster["nosBoostForce"].get<double>() / 125, 0.001);
    // For example, a lock of 30 degrees and a rate of 100 degrees a second give (0.75 + 0.8) / 2 =
    // 0.775.
    EXPECT_NEAR(catalogue[i].handling,
                (controller["maxSteerAngle"].get<double>() / 40 + controller["steerSpeed"].get<double>() / 125) / 2,
                0.001);
  }
}

}  // namespace
