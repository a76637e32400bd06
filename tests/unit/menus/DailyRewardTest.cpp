// The seven-day login reward on a settable wall clock: what a menu start offers after a claim,
// the payouts, refused claims, unreadable or far-ahead saved times, the main menu's countdown,
// and payouts that must not be lost when the scene ends.
#include "core/SavedProgress.hpp"
#include "menus/DailyRewardManager.hpp"
#include "menus/InstructionsPopupManager.hpp"
#include "menus/MenuManager.hpp"
#include "platform/engine/time/WallClock.hpp"
#include "platform/engine/ui/Button.hpp"
#include "platform/engine/ui/Image.hpp"
#include "platform/engine/ui/UiParticleEmitter.hpp"
#include "support/TestWorld.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace {

using rr::WallClock;
using rr::test::TestWorld;

constexpr int64_t kHour = 3600;
// Written in the same text form as the stored "NextRewardTime", so it can be compared with the
// saved value directly.
constexpr const char* kStart = "2026-03-01 10:00:00";

// The parse result is dereferenced unchecked, so the text must be a valid date and time. The tests
// pass literals of the same form as kStart.
int64_t At(const char* text) { return *WallClock::Parse(text); }

// The seconds of a "HH:MM:SS" countdown at the end of a label; none when it has none.
std::optional<int64_t> CountdownSeconds(const std::string& label) {
  // "Claim Now!" is long enough to pass this length check, but its last eight characters, "aim
  // Now!", have no colons in the right places and so give no value.
  if (label.size() < 8) return std::nullopt;
  const std::string c = label.substr(label.size() - 8);
  // The colons are the whole format check; the pairs between them must be digits for stoll.
  // "23:59:59" gives 82800 + 3540 + 59 = 86399.
  if (c[2] != ':' || c[5] != ':') return std::nullopt;
  return std::stoll(c.substr(0, 2)) * 3600 + std::stoll(c.substr(3, 2)) * 60 + std::stoll(c.substr(6, 2));
}

// One day tile: the button's picture and children 0-6 as the manager reads them.
std::string Tile(int i) {
  // `i` counts from 0 but ids and names count from 1: Tile(0) makes "day1", found by the tests as
  // Day1. The order of the children matters, because the manager reads them by position.
  const std::string n = std::to_string(i + 1);
  return R"({ "id": "day)" + n + R"(", "name": "Day)" + n +
         R"(", "components": [ { "type": "Image" }, { "type": "Button" } ],
      "children": [ { "name": "Frame" }, { "name": "Back" },
        { "name": "DayLabel", "components": [ { "type": "Text" } ] },
        { "name": "Picture", "components": [ { "type": "Image" } ] },
        { "name": "Lock" },
        { "name": "Details", "children": [ { "name": "Text", "components": [ { "type": "Text" } ] } ] },
        { "name": "Highlight", "active": false, "children": [ { "name": "Sparks", "components": [
          { "type": "UiParticleEmitter", "fields": { "looping": true } } ] } ] } ] })";
}

// The menu as the reward uses it: the main menu with its badge, the reward panel (closed), the
// controller, the message pop-up and the coin bar.
std::string MenuScene(const std::string& days = "data/daily_rewards.json", int tiles = 7, bool coinBar = true) {
  // Both lists grow in the same loop, so entry i of "dailyRewardButtons" is the tile named Day i +
  // 1.
  std::string tileList, tileRefs;
  for (int i = 0; i < tiles; ++i) {
    tileList += (i ? "," : "") + Tile(i);
    tileRefs += std::string(i ? "," : "") + R"({ "ref": "day)" + std::to_string(i + 1) + R"(" })";
  }
  // The reward panel and the pop-up start inactive, so a test that sees one shown knows that it
  // was opened at run time. The menu and the reward controller refer to each other and share one
  // pop-up.
  return R"({ "objects": [
    { "id": "menu", "name": "Menu", "components": [ { "type": "MenuManager", "fields": {
        "dailyRewardManager": { "ref": "rewards" }, "instructionsPopupManager": { "ref": "popup" },
        "dailyRewardPanel": { "ref": "daily" }, "mainMenuPanel": { "ref": "main" } } } ] },
    { "id": "main", "name": "MainMenu", "components": [ { "type": "PanelManager" } ], "children": [
      { "name": "Badge", "id": "badge", "components": [ { "type": "Text" } ] } ] },
    { "id": "daily", "name": "DailyPanel", "active": false, "components": [ { "type": "PanelManager" } ], "children": [
      { "id": "status", "name": "Status", "components": [ { "type": "Text" } ] },
      { "id": "countdown", "name": "Countdown", "components": [ { "type": "Text" } ] },
      { "id": "claim", "name": "Claim", "components": [ { "type": "Image" }, { "type": "Button" } ] },
      { "id": "plus", "name": "Plus", "components": [ { "type": "Text" } ] },
      { "id": "effect", "name": "Effect", "active": false },
      { "name": "Days", "children": [ )" +
         tileList + R"( ] } ] },
    { "id": "rewards", "name": "Rewards", "components": [ { "type": "DailyRewardManager", "fields": {
        "dailyReward": { "ref": "daily" }, "menuManager": { "ref": "menu" },
        "dailyReward_Scriptable": { "asset": ")" +
         days + R"(" }, "instructionsPopupManager": { "ref": "popup" },
        "dailyRewardButtons": [ )" +
         tileRefs + R"( ],
        "defaultColor": [0.5, 0.5, 0.5, 1], "availableColor": [0, 1, 0, 1], "claimedColor": [0.2, 0.2, 0.8, 1],
        "nextRewardTimeText": { "ref": "countdown" }, "currentRewardText": { "ref": "status" },
        "nextRewardTimeMainPanelText": { "ref": "badge" }, "claimButton": { "ref": "claim" },
        "claimButtonRewardParticle": { "ref": "effect" }, "totalCoinstxt": { "ref": "plus" } } } ] },
    { "id": "popup", "name": "Popup", "active": false, "components": [ { "type": "PanelManager" },
      { "type": "InstructionsPopupManager", "fields": { "panelAnimator": { "ref": "popup" }, "text": { "ref": "msg" },
        "instructionTime": 1 } } ], "children": [
      { "id": "msg", "name": "Message", "active": false, "components": [ { "type": "Text" },
        { "type": "TextEffects", "fields": { "effectType": "Typing" } } ] } ] })" +
         (coinBar ? R"(,
    { "name": "CoinBar", "components": [ { "type": "StatusManager", "fields": { "coinsText": { "ref": "coins" } } } ],
      "children": [ { "id": "coins", "name": "Coins", "components": [ { "type": "Text" } ] } ] })"
                  : "") +
         R"( ] })";
}

// Tests write the saved cycle first and then call StartMenu, because the manager decides at the
// menu's start what to offer. Later calls in the same test reuse the world, its log and the saved
// values.
class DailyRewardTest : public ::testing::Test {
 protected:
  // The menu starts at `now` (the clock runs on from there).
  DailyRewardManager& StartMenu(const char* now = kStart, const std::string& scene = MenuScene()) {
    // The clock is set before the scene loads, since the manager compares the saved time with it
    // when it starts. Setting it here also undoes time that an earlier round of a loop let pass.
    WallClock::StartAt(At(now));
    // EXPECT_TRUE and not ASSERT_TRUE, because an assertion that returns without a value cannot be
    // used in a function that returns a reference.
    EXPECT_TRUE(t.LoadScene(scene));
    t.Step(1);
    return Manager();
  }
  // A saved cycle: `claimed` days claimed, the next due at `due` (a time text, or anything).
  void Saved(int claimed, const std::string& due) {
    // "CurrentDay" counts the days already claimed, so the day on offer is one higher: Saved(2,
    // ...) leads to day 3.
    SavedProgress::SetInt("CurrentDay", claimed);
    SavedProgress::SetString("NextRewardTime", due);
  }
  // Looked up on each call and not kept, because StartMenu replaces the scene and with it the
  // manager.
  DailyRewardManager& Manager() { return *t.Find("Rewards")->GetComponent<DailyRewardManager>(); }
  // Goes through the button's click, so the test also covers the link between button and manager.
  // No time passes here: the payout is still waiting when this returns.
  void Claim() { t.Find("DailyPanel/Claim")->GetComponent<rr::Button>()->Click(); }
  // Takes parents into account, so a tile's highlight counts as hidden while the whole panel is
  // closed.
  bool Shown(const char* path) { return t.Find(path)->ActiveInHierarchy(); }
  std::string Status() { return t.LabelText("DailyPanel/Status"); }
  std::string Badge() { return t.LabelText("MainMenu/Badge"); }
  int Cash() { return SavedProgress::GetInt("totalCash", 0); }
  rr::Button& TileButton(int day) {
    return *t.Find("DailyPanel/Days/Day" + std::to_string(day))->GetComponent<rr::Button>();
  }
  rr::Color TileTint(int day) {
    return t.Find("DailyPanel/Days/Day" + std::to_string(day))->GetComponent<rr::Image>()->color;
  }

  TestWorld t;
};

// These repeat the colours written in MenuScene and must change with them.
const rr::Color kDefault{0.5f, 0.5f, 0.5f, 1}, kAvailable{0, 1, 0, 1}, kClaimed{0.2f, 0.2f, 0.8f, 1};

TEST_F(DailyRewardTest, FirstLaunchOffersDayOneAndPaysFiveHundredAFifthOfASecondAfterTheClaim) {
  // Nothing is saved beforehand: with neither a day nor a time in the store, day 1 is due at once
  // and the panel opens by itself in place of the main menu.
  StartMenu();
  EXPECT_TRUE(Shown("DailyPanel"));
  EXPECT_FALSE(Shown("MainMenu"));
  EXPECT_EQ(Status(), "Reward is available for Day 1.");
  EXPECT_EQ(t.LabelText("DailyPanel/Countdown"), "Reward is available!");
  EXPECT_EQ(Badge(), "Claim Now!");
  EXPECT_EQ(t.LabelText("DailyPanel/Days/Day1/DayLabel"), "Day 1");
  EXPECT_EQ(t.LabelText("DailyPanel/Days/Day1/Details/Text"), "500 Coins");
  EXPECT_EQ(t.Find("DailyPanel/Days/Day1/Picture")->GetComponent<rr::Image>()->sprite.Path(), "ui/daily/day1.json");
  EXPECT_EQ(TileTint(1), kAvailable);
  EXPECT_TRUE(TileButton(1).interactable);
  EXPECT_TRUE(Shown("DailyPanel/Days/Day1/Highlight"));
  EXPECT_TRUE(t.Find("DailyPanel/Days/Day1/Highlight/Sparks")->GetComponent<rr::UiParticleEmitter>()->IsPlaying());
  EXPECT_EQ(TileTint(2), kDefault);
  EXPECT_FALSE(TileButton(2).interactable);
  EXPECT_FALSE(Shown("DailyPanel/Days/Day2/Highlight"));

  t.Advance(0.5);
  Claim();
  // A claim has two stages. The day, the next due time and the labels change on the click itself,
  // while the coins follow after a delay.
  EXPECT_EQ(Cash(), 0);
  EXPECT_EQ(t.LabelText("DailyPanel/Plus"), "+500");
  EXPECT_TRUE(Shown("DailyPanel/Effect"));
  EXPECT_EQ(SavedProgress::GetInt("CurrentDay"), 1);
  // The next reward is due 24 hours after the claim and not at midnight. The half second that has
  // passed since the start is dropped from the stored text.
  EXPECT_EQ(SavedProgress::GetString("NextRewardTime"), "2026-03-02 10:00:00");
  EXPECT_EQ(Status(), "Reward is not yet available.");
  EXPECT_EQ(TileTint(1), kClaimed);
  EXPECT_FALSE(TileButton(1).interactable);
  EXPECT_FALSE(Shown("DailyPanel/Days/Day1/Highlight"));
  // Day 2 is next but not yet due, so it keeps the default colour until its time comes.
  EXPECT_EQ(TileTint(2), kDefault);
  // The two steps bracket the delay of 0.2 s: no coins after 0.18 s, all of them after 0.22 s.
  t.Advance(0.18);
  EXPECT_EQ(Cash(), 0);
  t.Advance(0.04);
  EXPECT_EQ(Cash(), 500);

  const std::string countdown = t.LabelText("DailyPanel/Countdown");
  EXPECT_EQ(countdown.rfind("Next reward in: ", 0), 0u) << countdown;
  ASSERT_TRUE(CountdownSeconds(countdown));
  // 86399 seconds at most, so a label of "24:00:00" would fail. The lower bound leaves nearly an
  // hour of room, so the test does not hang on the exact second of the last refresh.
  EXPECT_LE(*CountdownSeconds(countdown), 23 * kHour + 59 * 60 + 59);
  EXPECT_GT(*CountdownSeconds(countdown), 23 * kHour);
  // The badge keeps counting while the main menu is hidden behind the panel, and it agrees with
  // the panel to the second.
  EXPECT_EQ(CountdownSeconds(Badge()), CountdownSeconds(countdown));

  t.Advance(2);
  EXPECT_EQ(t.LabelText("CoinBar/Coins"), "500");  // counted up on the coin bar
  EXPECT_EQ(t.LabelText("DailyPanel/Plus"), "");
  // A claim that went through leaves this flag down; a refused one leaves it set, as the test of
  // the early claim checks.
  EXPECT_FALSE(Manager().firstTime);
}

TEST_F(DailyRewardTest, EachDayPaysItsCoinsAndShowsItsDetails) {
  struct Case {
    int day;
    int coins;
    const char* details;
  };
  for (Case c :
       {Case{1, 500, "500 Coins"}, Case{2, 700, "700 Coins"}, Case{3, 800, "800 Coins"}, Case{4, 1000, "1,000 Coins"},
        Case{5, 1200, "1,200 Coins"}, Case{6, 1500, "1,500 Coins"}, Case{7, 1500, "1,500 Coins"}}) {
    SCOPED_TRACE("day " + std::to_string(c.day));
    // The due time is an hour before the menu start: late enough to claim, and far too recent to
    // count as a missed day.
    Saved(c.day - 1, "2026-03-01 09:00:00");
    // A wallet that is not empty shows that the coins are added to it and do not replace it.
    SavedProgress::SetInt("totalCash", 1000);
    StartMenu();
    const std::string tile = "DailyPanel/Days/Day" + std::to_string(c.day);
    EXPECT_EQ(t.LabelText(tile + "/DayLabel"), "Day " + std::to_string(c.day));
    EXPECT_EQ(t.LabelText(tile + "/Details/Text"), c.details);
    EXPECT_EQ(Status(), "Reward is available for Day " + std::to_string(c.day) + ".");
    Claim();
    // The two texts format numbers differently: the details line groups thousands ("1,000 Coins"),
    // while this one does not ("+1000").
    EXPECT_EQ(t.LabelText("DailyPanel/Plus"), "+" + std::to_string(c.coins));
    t.Advance(0.3);
    EXPECT_EQ(Cash(), 1000 + c.coins);
    EXPECT_EQ(SavedProgress::GetInt("CurrentDay"), c.day);
  }
  // Payout takes the day's id as text and accepts just "1" to "7"; other text pays 0 and is not an
  // error.
  for (const char* unknown : {"0", "8", "", "day 1"}) EXPECT_EQ(DailyRewardManager::Payout(unknown), 0) << unknown;
}

TEST_F(DailyRewardTest, AMenuStartAfterAClaimOffersTheNextDayRestartsOrWaits) {
  // Null means "must not happen": with a null `log` neither restart message may appear, and with a
  // null `status` the panel must stay closed and the main menu show.
  struct Case {
    const char* name;
    int claimed;
    std::string due;     // the saved "NextRewardTime"; the menu starts at kStart
    const char* log;     // the restart logged, if any
    const char* status;  // the panel's status line when it opens by itself
    int dayAfterStart;   // saved "CurrentDay" after the start
    const char* badge;   // the main menu's label
  };
  // Names count from the claim, while `due` is 24 h after it. "30 h after" is thus due 6 h before
  // the start, at 04:00, and "10 h after" is 14 h ahead, hence the badge "14:00:00". The cycle
  // breaks beyond 48 h: 49 h restarts it, exactly 48 h does not. After day 7 it restarts at once,
  // but a wait still running is kept. A time that cannot be read counts as due now and keeps the
  // day reached.
  const Case cases[] = {
      {"30 h after the claim of day 1", 1, "2026-03-01 04:00:00", nullptr, "Reward is available for Day 2.", 1,
       "Claim Now!"},
      {"49 h after the claim of day 3", 3, "2026-02-28 09:00:00", "Missed consecutive days. Restarting from day 1.",
       "Reward is available for Day 1.", 0, "Claim Now!"},
      {"exactly 48 h after a claim", 3, "2026-02-28 10:00:00", nullptr, "Reward is available for Day 4.", 3,
       "Claim Now!"},
      {"30 h after day 7", 7, "2026-03-01 04:00:00", "All rewards claimed. Restarting from day 1.",
       "Reward is available for Day 1.", 0, "Claim Now!"},
      {"10 h after day 7", 7, "2026-03-02 00:00:00", "All rewards claimed. Restarting from day 1.", nullptr, 0,
       "14:00:00"},
      {"10 h after day 2", 2, "2026-03-02 00:00:00", nullptr, nullptr, 2, "14:00:00"},
      {"unreadable time", 2, "garbage", nullptr, "Reward is available for Day 3.", 2, "Claim Now!"},
      {"a date without its time", 2, "2026-03-02", nullptr, "Reward is available for Day 3.", 2, "Claim Now!"},
      {"another machine's date form", 2, "02/03/2026 10:00:00", nullptr, "Reward is available for Day 3.", 2,
       "Claim Now!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The log outlives a menu start, so without this an earlier case's restart message would be
    // counted again.
    t.log().Clear();
    Saved(c.claimed, c.due);
    StartMenu();
    if (c.log) {
      EXPECT_EQ(t.log().Count(c.log), 1);
    } else {
      EXPECT_FALSE(t.log().Contains("Missed consecutive days. Restarting from day 1."));
      EXPECT_FALSE(t.log().Contains("All rewards claimed. Restarting from day 1."));
    }
    EXPECT_EQ(Shown("DailyPanel"), c.status != nullptr);
    EXPECT_EQ(Shown("MainMenu"), c.status == nullptr);
    if (c.status) {
      EXPECT_EQ(Status(), c.status);
    }
    // A restart is saved as 0 at the menu start itself, before the player claims anything.
    EXPECT_EQ(SavedProgress::GetInt("CurrentDay"), c.dayAfterStart);
    EXPECT_EQ(Badge(), c.badge);
  }
}

TEST_F(DailyRewardTest, AClaimTooEarlyPaysNothingShowsTheMessageAndHandsBackOnce) {
  Saved(2, "2026-03-01 11:00:00");
  SavedProgress::SetInt("totalCash", 100);
  DailyRewardManager& manager = StartMenu();
  // The reward is an hour away, so the panel did not open by itself and has to be opened through
  // the menu.
  t.Find("Menu")->GetComponent<MenuManager>()->ShowDailyRewardPanel();
  EXPECT_EQ(Status(), "Reward is not yet available.");
  EXPECT_EQ(t.LabelText("DailyPanel/Countdown"), "Next reward in: 01:00:00");
  EXPECT_FALSE(TileButton(3).interactable);
  EXPECT_EQ(TileTint(2), kClaimed);
  EXPECT_EQ(TileTint(3), kDefault);

  Claim();
  // A refused claim leaves the flag set and the payout text empty, so nothing is queued for
  // payment.
  EXPECT_TRUE(manager.firstTime);
  EXPECT_EQ(t.LabelText("DailyPanel/Plus"), "");
  EXPECT_TRUE(Shown("Popup"));
  // Asked of the pop-up and not written as a number, so the steps below follow whatever time it
  // reports.
  const float messageTime = t.Find("Popup")->GetComponent<InstructionsPopupManager>()->GetInstructionTime();
  t.Advance(0.5);
  Claim();  // a second press starts the message again; the hand-back follows the latest one
  // With a message time of T the first press would hand back at T and the second at T + 0.5. The
  // panel is still open at T + 0.4, which rules out the first press, and closed at T + 0.6.
  t.Advance(messageTime - 0.1);
  EXPECT_TRUE(Shown("DailyPanel"));
  t.Advance(0.2);
  EXPECT_FALSE(Shown("DailyPanel"));
  EXPECT_TRUE(Shown("MainMenu"));
  // Handing back to the main menu also switches this flag off.
  EXPECT_FALSE(manager.canCheckUpdates);
  t.Advance(0.3);  // the message stays on over the main menu
  EXPECT_EQ(t.LabelText("Popup/Message"), "Reward is not yet available.");
  // Long enough for a late payout or a second hand-back to show up before the saved values are
  // checked.
  t.Advance(3);
  EXPECT_EQ(Cash(), 100);
  EXPECT_EQ(SavedProgress::GetInt("CurrentDay"), 2);
  // The refused claim must not push the due time back; otherwise pressing too early would lengthen
  // the wait.
  EXPECT_EQ(SavedProgress::GetString("NextRewardTime"), "2026-03-01 11:00:00");
}

TEST_F(DailyRewardTest, ASavedTimeFarAheadIsBroughtBackToOneDay) {
  // The last claim was at 10:00 on 3 March, and the clock now reads two days earlier.
  Saved(1, "2026-03-04 10:00:00");
  StartMenu();
  EXPECT_FALSE(Shown("DailyPanel"));
  // The saved time is 72 h ahead, more than a wait can last, so it is rewritten as the current
  // time plus 24 h. Without this, setting the clock back would lock the reward for days.
  EXPECT_EQ(SavedProgress::GetString("NextRewardTime"), "2026-03-02 10:00:00");
  ASSERT_TRUE(CountdownSeconds(Badge()));
  EXPECT_LE(*CountdownSeconds(Badge()), 24 * kHour);
  t.Find("Menu")->GetComponent<MenuManager>()->ShowDailyRewardPanel();
  ASSERT_TRUE(CountdownSeconds(t.LabelText("DailyPanel/Countdown")));
  EXPECT_LE(*CountdownSeconds(t.LabelText("DailyPanel/Countdown")), 24 * kHour);

  // Less than a day ahead is left as it is.
  Saved(1, "2026-03-02 09:00:00");
  StartMenu();
  EXPECT_EQ(SavedProgress::GetString("NextRewardTime"), "2026-03-02 09:00:00");
  // 09:00 on the next day is 23 h from the start, within the limit of one day.
  EXPECT_EQ(Badge(), "23:00:00");
}

TEST_F(DailyRewardTest, WithTheRewardAnHourAheadThePanelStaysClosedAndTheBadgeCountsDown) {
  Saved(2, "2026-03-01 11:00:00");
  StartMenu();
  EXPECT_FALSE(Shown("DailyPanel"));
  EXPECT_TRUE(Shown("MainMenu"));
  EXPECT_EQ(Badge(), "01:00:00");
  // A little over one second, so that at least one refresh of the label falls within the step.
  t.Advance(1.1);
  EXPECT_EQ(Badge(), "00:59:59");
  t.Advance(60);
  // Refreshed once a second: at most a second behind the clock.
  const int64_t remaining = At("2026-03-01 11:00:00") - WallClock::Now();
  // 1.1 s and 60 s have gone by, so at most 3600 - 61 = 3539 seconds can remain. This checks that
  // the wall clock moves along with the world's time.
  EXPECT_LE(remaining, kHour - 61);
  ASSERT_TRUE(CountdownSeconds(Badge()));
  EXPECT_GE(*CountdownSeconds(Badge()), remaining);
  EXPECT_LE(*CountdownSeconds(Badge()), remaining + 1);
  // Moves the wall clock alone, with no frames run. The badge changes with the next refresh, which
  // is why a step of 1.1 s follows.
  WallClock::Advance(kHour);
  t.Advance(1.1);
  EXPECT_EQ(Badge(), "Claim Now!");
  // Opened when it is due, the panel offers the day.
  t.Find("Menu")->GetComponent<MenuManager>()->ShowDailyRewardPanel();
  EXPECT_EQ(Status(), "Reward is available for Day 3.");
  EXPECT_TRUE(TileButton(3).interactable);
}

TEST_F(DailyRewardTest, APanelLeftOpenPastTheNextDueTimePaysTheDayClaimed) {
  StartMenu();
  Claim();
  t.Advance(0.3);
  // The next reward falls due 24 h after the claim, so 25 h is past it but well short of the 48 h
  // that would break the cycle.
  WallClock::Advance(25 * kHour);
  t.Advance(1.1);
  EXPECT_EQ(t.LabelText("DailyPanel/Countdown"), "Reward is available!");
  Claim();  // the panel was prepared for day 1; this claim is day 2's
  t.Advance(0.3);
  // 500 for day 1 and 700 for day 2. The amount has to be worked out when the claim is made: one
  // remembered from the opening of the panel would pay 500 again.
  EXPECT_EQ(Cash(), 500 + 700);
  EXPECT_EQ(t.LabelText("DailyPanel/Plus"), "+700");
  EXPECT_EQ(SavedProgress::GetInt("CurrentDay"), 2);
  EXPECT_EQ(Status(), "Reward is not yet available.");
}

TEST_F(DailyRewardTest, APayoutStillWaitingWhenTheSceneEndsOrTheGameQuitsIsPaidOnce) {
  struct Case {
    const char* name;
    bool coinBar;
    bool quit;  // else the scene ends
  };
  for (Case c : {Case{"scene ends", true, false}, Case{"scene ends, no coin bar", false, false},
                 Case{"game quits", true, true}, Case{"game quits, no coin bar", false, true}}) {
    SCOPED_TRACE(c.name);
    // No days claimed and the reward an hour overdue, so each case claims day 1 for 500 coins.
    Saved(0, "2026-03-01 09:00:00");
    SavedProgress::SetInt("totalCash", 40);
    StartMenu(kStart, MenuScene("data/daily_rewards.json", 7, c.coinBar));
    // No time passes between this click and the end of the scene or the game, so the 0.2 s delay
    // is still running and the coins are not yet in the wallet.
    Claim();
    if (c.quit) t.world().NotifyQuit();
    else ASSERT_TRUE(t.LoadScene(R"({ "objects": [] })"));
    // 40 + 500: the waiting payout is settled at the moment of ending, without further time
    // passing.
    EXPECT_EQ(Cash(), 540);
    // Runs well past the 0.2 s delay. A timer that outlived the settlement would pay a second time
    // and give 1040.
    t.Advance(1);
    EXPECT_EQ(Cash(), 540);
  }
}

TEST_F(DailyRewardTest, WithNoCoinBarThePayoutGoesStraightIntoTheWalletAndStopsAtTheTop) {
  Saved(5, "2026-03-01 09:00:00");
  // Day 6 pays 1500, and 2147483000 + 1500 is 2147484500, above the largest 32-bit int. The wallet
  // must stop at 2147483647 and not wrap to a negative number.
  SavedProgress::SetInt("totalCash", 2147483000);
  StartMenu(kStart, MenuScene("data/daily_rewards.json", 7, false));
  Claim();
  t.Advance(0.3);
  EXPECT_EQ(Cash(), 2147483647);
}

TEST_F(DailyRewardTest, ClosingThePanelHidesItOneAndAHalfSecondsLater) {
  DailyRewardManager& manager = StartMenu();
  ASSERT_TRUE(Shown("DailyPanel"));
  manager.ClosePanel();
  // The two steps bracket the delay: still open at 1.45 s, closed at 1.55 s.
  t.Advance(1.45);
  EXPECT_TRUE(Shown("DailyPanel"));
  t.Advance(0.1);
  EXPECT_FALSE(Shown("DailyPanel"));
}

TEST_F(DailyRewardTest, AdvancingToTheNextDayWorksOnlyInDeveloperMode) {
  for (bool developer : {false, true}) {
    SCOPED_TRACE(developer ? "developer mode" : "player");
    t.log().Clear();
    // Due 22 h after the start, so the panel stays closed and whatever opens it later must be
    // AdvanceToNextDay.
    Saved(1, "2026-03-02 08:00:00");
    DailyRewardManager& manager = StartMenu();
    ASSERT_FALSE(Shown("DailyPanel"));
    // Set after the menu has started, so the flag has to be read when AdvanceToNextDay is called
    // and not once at the start.
    manager.developerMode = developer;
    manager.AdvanceToNextDay();
    EXPECT_EQ(Shown("DailyPanel"), developer);
    EXPECT_EQ(t.log().Count("Reward time advanced for testing."), developer ? 1 : 0);
    // In developer mode the due time is moved to the present, which is still kStart as no time has
    // passed. Otherwise the saved time stays untouched.
    EXPECT_EQ(SavedProgress::GetString("NextRewardTime"), developer ? kStart : "2026-03-02 08:00:00");
  }
}

TEST_F(DailyRewardTest, DeveloperModeIsOffInANewController) { EXPECT_FALSE(DailyRewardManager().developerMode); }

TEST(DailyRewardData, ANewDayListHoldsSevenNumberedDays) {
  DailyReward_Scriptable days;
  ASSERT_EQ(days.dailyRewards.size(), 7u);
  for (size_t i = 0; i < 7; ++i) {
    // The default ids are the same texts that DailyRewardManager::Payout accepts, so a list
    // without data of its own still pays.
    EXPECT_EQ(days.dailyRewards[i].dayId, std::to_string(i + 1));
    EXPECT_EQ(days.dailyRewards[i].rewardDetails, "");
  }
}

TEST(DailyRewardData, MoreDayButtonsThanDaysIsReportedAndTheCycleUsesTheDaysThereAre) {
  TestWorld t{rr::test::TestWorldOptions{.realAssets = false}};
  // The list has to be written before the scene that names it is loaded. MenuScene still builds
  // its usual seven tiles, which gives the mismatch of 7 buttons to 5 days.
  t.WriteAsset("data/five_days.json", R"({ "type": "DailyReward_Scriptable", "fields": { "dailyRewards": [
      { "dayId": "1" }, { "dayId": "2" }, { "dayId": "3" }, { "dayId": "4" }, { "dayId": "5" } ] } })");
  // Five claimed days complete a cycle of five, so the menu restarts at day 1. Had the cycle
  // followed the number of buttons, day 6 would be on offer.
  SavedProgress::SetInt("CurrentDay", 5);
  SavedProgress::SetString("NextRewardTime", "2026-03-01 09:00:00");
  WallClock::StartAt(At(kStart));
  ASSERT_TRUE(t.LoadScene(MenuScene("data/five_days.json")));
  t.Step(1);
  EXPECT_EQ(t.log().CountPrefix("DailyRewardManager: 7 day buttons but 5 days in data/five_days.json"), 1);
  EXPECT_EQ(t.log().Count("All rewards claimed. Restarting from day 1."), 1);
  EXPECT_EQ(t.LabelText("DailyPanel/Status"), "Reward is available for Day 1.");
  // A tile with no day behind it is left as the scene made it, with an empty label.
  EXPECT_EQ(t.LabelText("DailyPanel/Days/Day6/DayLabel"), "");
}

}  // namespace
