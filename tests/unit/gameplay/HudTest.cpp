// The driving HUD of "game" as authored: the pause keys and the pause panel freeze and resume a
// level, the on-screen driving buttons follow the last input and drive the truck, the door
// button shows only where there is parking, the gauges read the truck, and the end panels say
// what the win paid and why a run failed.
#include "core/SavedProgress.hpp"
#include "gameplay/GameManager.hpp"
#include "gameplay/HudManager.hpp"
#include "gameplay/Level.hpp"
#include "gameplay/LevelManager.hpp"
#include "gameplay/PlayerManager.hpp"
#include "menus/LevelsUiManager.hpp"
#include "platform/engine/core/InputState.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/scene/SceneManager.hpp"
#include "platform/engine/time/Clock.hpp"
#include "platform/engine/ui/HoldButton.hpp"
#include "platform/engine/ui/Image.hpp"
#include "platform/engine/ui/Text.hpp"
#include "platform/vehicle/TouchDriveButtons.hpp"
#include "platform/vehicle/VehicleController.hpp"
#include "presentation/UIAnimationManager.hpp"
#include "support/TestWorld.hpp"
#include "vehicle/VehicleBoosterEffect.hpp"
#include "vehicle/VehiclePlayer.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using rr::test::TestWorld;

// Drives the authored "game" scene through its real panels and buttons. Each test gets its own
// TestWorld. lm and hud stay null until Start() has loaded the scene, and they point into that
// scene, so whatever loads it again must fetch them again. The helpers find objects by their path
// in the scene, so renaming an object there breaks the tests that use its path.
class HudTest : public ::testing::Test {
 protected:
  // Level 1 of "game", played to its start: the objectives (after the intro, if the level has
  // one) closed with their button.
  void Start(int level = 1) {
    // The mode and the level number are chosen before the load, as the menu's choice would be. The
    // ASSERTs below need a function that returns void, and a failed one leaves only Start(), not
    // the test that called it.
    SavedProgress::SetString("modeSelected", "stunts");
    LevelsUiManager::levelNo = level;
    ASSERT_TRUE(t.world().Scenes().LoadNow("game"));
    t.world().Input().Bind("Escape", "back");
    t.world().Input().Bind("P", "pause");
    lm = LevelManager::instance.Get();
    hud = t.world().FindObjectOfType<HudManager>();
    ASSERT_NE(lm, nullptr);
    ASSERT_NE(hud, nullptr);
    // At most 1500 frames, 30 s of play at 0.02 s a frame, for an intro to finish. The ASSERT
    // after the loop tells a panel that came up from a wait that ran out.
    for (int i = 0; i < 1500 && !lm->objectivesPanel->ActiveSelf(); ++i) t.Step();
    ASSERT_TRUE(lm->objectivesPanel->ActiveSelf());
    ASSERT_TRUE(ClickAtRest("Canvas/ObjectivesPanel/Window/StartButton"));
    t.Step(2);
    ASSERT_TRUE(lm->gameplayPanel->ActiveInHierarchy());
  }

  // Clicks a button once the panel that slides or drops it in has come to rest.
  bool ClickAtRest(const char* path) {
    // Looks at the button and each of its parents, since the animation usually sits on the window
    // or panel above it. A path that finds nothing counts as at rest, so the wait ends at once and
    // Click decides the result.
    auto moving = [this, path] {
      for (const rr::SceneObject* p = t.Find(path); p; p = p->Parent())
        if (const auto* a = p->GetComponent<UIAnimationManager>(); a && a->isAnimating) return true;
      return false;
    };
    for (int i = 0; i < 200 && moving(); ++i) t.Step();
    return t.Click(path);
  }

  // The press and the release get a frame each, so the game sees the key go down in one frame and
  // up in the next.
  void Key(const char* key) {
    t.world().Input().QueuePress(key);
    t.Step();
    t.world().Input().QueueRelease(key);
    t.Step();
  }

  // Active in the whole hierarchy: a button that is on inside a hidden panel is not shown. A path
  // that finds nothing also gives false.
  bool Shown(const char* path) {
    rr::SceneObject* o = t.Find(path);
    return o && o->ActiveInHierarchy();
  }

  TestWorld t;
  LevelManager* lm = nullptr;
  HudManager* hud = nullptr;
};

// Walks the registered fields instead of naming them, so a reference added to either manager later
// is checked without touching this test.
TEST_F(HudTest, EveryReferenceOfTheHudIsWired) {
  Start();
  for (const rr::Component* c :
       {static_cast<const rr::Component*>(hud), static_cast<const rr::Component*>(GameManager::instance.Get())}) {
    ASSERT_NE(c, nullptr);
    // typeid of the dereferenced pointer gives the component's real class, so the lookup finds the
    // manager's own fields and not those of the base class.
    const rr::ComponentType* type = rr::TypeRegistry::Instance().Find(typeid(*c));
    for (const rr::FieldInfo& f : type->fields) {
      if (f.type->kind != rr::ValueKind::ObjectRef && f.type->kind != rr::ValueKind::ComponentRef) continue;
      if (f.name == "playerManager") continue;  // the truck is made at run time: the live one is used
      EXPECT_NE(rr::ObjectTable::Resolve(f.type->getHandle(f.Get(c))), nullptr) << type->name << "." << f.name;
    }
  }
  EXPECT_THAT(t.log().Texts(rr::LogLevel::Warn), ::testing::IsEmpty());
}

TEST_F(HudTest, EscapeAndPPauseAndResumeTheLevel) {
  Start();
  // The press waits in the queue until the next step, so the binding on the next line still comes
  // in time. W is not released in this test: the throttle stays down through the pause, which
  // gives the stillness check below its meaning.
  t.world().Input().QueuePress("W");
  t.world().Input().Bind("W", "throttle");
  t.Advance(2);
  Key("Escape");
  EXPECT_TRUE(Shown("Canvas/PausePanel"));
  EXPECT_FALSE(Shown("Canvas/HUD"));
  EXPECT_EQ(rr::Clock::Scale(), 0.0f);
  // Taken once the pause is in force. The clock must match exactly later, while the truck may
  // settle by up to a centimetre. The same position serves again after the resume, when the truck
  // must leave it.
  const rr::Vec3 at = lm->currentPlayer->transform.Position();
  const float clock = lm->timer;
  t.Advance(3);
  EXPECT_LT(rr::Length(lm->currentPlayer->transform.Position() - at), 0.01f) << "the truck drives on behind the panel";
  EXPECT_EQ(lm->timer, clock);

  Key("P");
  EXPECT_FALSE(Shown("Canvas/PausePanel"));
  EXPECT_TRUE(Shown("Canvas/HUD"));
  EXPECT_EQ(rr::Clock::Scale(), 1.0f);
  t.Advance(1);
  EXPECT_GT(rr::Length(lm->currentPlayer->transform.Position() - at), 1.0f);

  // The keys click what shows: P pauses too, Escape resumes too.
  Key("P");
  EXPECT_TRUE(Shown("Canvas/PausePanel"));
  Key("Escape");
  EXPECT_FALSE(Shown("Canvas/PausePanel"));
  EXPECT_EQ(rr::Clock::Scale(), 1.0f);
}

// Does not use Start(), which would close the objectives and show the HUD. The first half needs
// the moment before that, so hud stays null here.
TEST_F(HudTest, ThePauseKeysDoNothingWhileTheHudIsHidden) {
  SavedProgress::SetString("modeSelected", "stunts");
  LevelsUiManager::levelNo = 1;
  ASSERT_TRUE(t.world().Scenes().LoadNow("game"));
  t.world().Input().Bind("Escape", "back");
  lm = LevelManager::instance.Get();
  for (int i = 0; i < 1500 && !lm->objectivesPanel->ActiveSelf(); ++i) t.Step();
  Key("Escape");
  EXPECT_FALSE(Shown("Canvas/PausePanel"));
  EXPECT_EQ(rr::Clock::Scale(), 1.0f);

  // Nor over the end panels.
  ASSERT_TRUE(ClickAtRest("Canvas/ObjectivesPanel/Window/StartButton"));
  t.Step(2);
  lm->ShowLevelFailPanel();
  Key("Escape");
  EXPECT_FALSE(Shown("Canvas/PausePanel"));
  EXPECT_EQ(rr::Clock::Scale(), 1.0f);
}

TEST_F(HudTest, PauseRetryReplaysTheLevelAndPauseHomeGoesToTheMenu) {
  Start();
  ASSERT_TRUE(t.Click("Canvas/HUD/PauseButton"));
  ASSERT_TRUE(ClickAtRest("Canvas/PausePanel/Window/RetryButton"));
  EXPECT_EQ(rr::Clock::Scale(), 1.0f);
  t.Advance(10);
  EXPECT_EQ(t.world().Scenes().ActiveName(), "game");
  ASSERT_NE(t.Find("LevelAssets/StuntsLevel1(copy)"), nullptr);
  EXPECT_EQ(LevelManager::instance->currentLevelIndex, 1);

  // The retry has replaced the scene, so the manager is fetched again. Start() would not do here:
  // it loads the scene itself and would hide a retry that did not.
  lm = LevelManager::instance.Get();
  for (int i = 0; i < 1500 && !lm->objectivesPanel->ActiveSelf(); ++i) t.Step();
  ASSERT_TRUE(ClickAtRest("Canvas/ObjectivesPanel/Window/StartButton"));
  t.Step(2);
  ASSERT_TRUE(t.Click("Canvas/HUD/PauseButton"));
  ASSERT_TRUE(ClickAtRest("Canvas/PausePanel/Window/HomeButton"));
  t.Advance(10);
  EXPECT_EQ(t.world().Scenes().ActiveName(), "main");
}

// Restart without the pause panel: Backspace, or a pad's Start held for a second; a tap of Start
// still only pauses.
TEST_F(HudTest, BackspaceOrAHeldStartRestartsTheLevelAndATapOfStartPauses) {
  Start();
  // Each start of the level plays its intro again.
  auto starts = [&] { return t.log().CountPrefix("Cutscene started"); };
  ASSERT_EQ(starts(), 1);
  t.Advance(1);
  // A tap lasts one frame, far below the second that makes a hold, so it pauses, and the next tap
  // resumes.
  Key("PadStart");
  EXPECT_TRUE(Shown("Canvas/PausePanel"));
  Key("PadStart");
  EXPECT_FALSE(Shown("Canvas/PausePanel"));

  // 0.9 s is just short of a hold and 0.2 s more brings it to 1.1 s, just past it. The ten seconds
  // after the release give the scene time to load and its intro to start.
  t.world().Input().QueuePress("PadStart");
  t.Advance(0.9);
  EXPECT_FALSE(Shown("Canvas/PausePanel"));  // not paused while it may still be a hold
  t.Advance(0.2);
  t.world().Input().QueueRelease("PadStart");
  t.Advance(10);
  ASSERT_EQ(starts(), 2) << "a held Start did not restart the level";
  EXPECT_EQ(t.world().Scenes().ActiveName(), "game");
  EXPECT_FALSE(Shown("Canvas/PausePanel"));

  // This loads the scene itself and so plays the intro a third time. The restart by Backspace then
  // makes the fourth, which is the count expected below.
  Start();
  Key("Backspace");
  t.Advance(10);
  EXPECT_EQ(starts(), 4) << "Backspace did not restart the level";
  EXPECT_EQ(LevelManager::instance->currentLevelIndex, 1);
}

TEST_F(HudTest, TheDrivingButtonsShowForTouchPlayersAndDriveTheTruck) {
  Start();
  rr::SceneObject* touch = t.Find("Canvas/HUD/TouchControls");
  ASSERT_NE(touch, nullptr);
  EXPECT_FALSE(touch->ActiveSelf()) << "keyboard players see no on-screen pedals";

  // No mode has been set yet, so the controls follow the last input: a touch brings them up, and a
  // key takes them away again.
  t.world().Input().QueueTouchBegin(1, {5, 5});
  t.Step();
  t.world().Input().QueueTouchEnd(1);
  t.Step(2);
  EXPECT_TRUE(touch->ActiveSelf());
  Key("Escape");  // a key press is the keyboard's again (and pauses)
  // The second Escape resumes the level, so the clock runs for the driving below.
  Key("Escape");
  EXPECT_FALSE(touch->ActiveSelf());

  hud->SetTouchControlsMode("on");
  t.Step();
  EXPECT_TRUE(touch->ActiveSelf());
  // An unknown mode falls back to "auto" and is quoted in a warning. The mode is then set to "on"
  // again, so that the pedals stay up whatever input came last.
  hud->SetTouchControlsMode("sideways");
  EXPECT_EQ(hud->touchControlsMode, "auto");
  EXPECT_THAT(t.log().Texts(rr::LogLevel::Warn), ::testing::Contains(::testing::HasSubstr("\"sideways\"")));
  hud->SetTouchControlsMode("on");
  t.Step();

  // The gas pedal is held while pressed, and lets go when it is hidden mid-press.
  auto* gas = t.Find("Canvas/HUD/TouchControls/Gas")->GetComponent<rr::HoldButton>();
  auto* pedals = rr::TouchDriveButtons::Current();
  ASSERT_NE(gas, nullptr);
  ASSERT_NE(pedals, nullptr);
  const rr::Vec3 at = lm->currentPlayer->transform.Position();
  // The press goes straight to the button and no release follows. When gasPressed turns false at
  // the end, only hiding the controls can have cleared it.
  gas->OnPress({});
  EXPECT_TRUE(pedals->gasPressed);
  t.Advance(2);
  EXPECT_GT(rr::Length(lm->currentPlayer->transform.Position() - at), 2.0f);
  EXPECT_GT(hud->SpeedKmh(), 5);
  hud->SetTouchControlsMode("off");
  t.Step();
  EXPECT_FALSE(touch->ActiveSelf());
  EXPECT_FALSE(pedals->gasPressed);
}

TEST_F(HudTest, TheDoorButtonShowsOnlyWhereThereIsParking) {
  Start();
  EXPECT_FALSE(Shown("Canvas/HUD/DoorButton"));
  t.Create("BusStop")->SetTag("ParkingSpot");
  // The new spot need not be noticed in the same frame: the HUD has just over a second to show the
  // button.
  t.Advance(1.1);
  EXPECT_TRUE(Shown("Canvas/HUD/DoorButton"));
  ASSERT_TRUE(t.Click("Canvas/HUD/DoorButton"));
  EXPECT_EQ(GameManager::instance->busDoors, 1);
}

TEST_F(HudTest, TheGaugesReadTheTruck) {
  Start();
  auto* speed = t.Find("Canvas/HUD/Speedometer/Value")->GetComponent<rr::Text>();
  t.world().Input().Bind("W", "throttle");
  t.world().Input().QueuePress("W");
  t.Advance(3);
  // The gauge shows the size of the speed, rounded to a whole number: reversing at -12.6 reads
  // "13".
  EXPECT_EQ(speed->text, std::to_string(std::lround(std::abs(lm->truckController->speed))));
  EXPECT_GT(hud->SpeedKmh(), 10);
  t.world().Input().QueueRelease("W");

  // Hits left of the level's limit.
  auto* hits = t.Find("Canvas/HUD/HitsGauge/Value")->GetComponent<rr::Text>();
  // The two hits set below must leave at least one, so that the gauge is read on a run that can
  // still go on. With a limit of 5 it goes from "5/5" to "3/5".
  ASSERT_GT(lm->maxHit, 2);
  EXPECT_EQ(hits->text, std::to_string(lm->maxHit) + "/" + std::to_string(lm->maxHit));
  lm->currentPlayer->GetComponent<PlayerManager>()->hitCount = 2;
  t.Step();
  EXPECT_EQ(hits->text, std::to_string(lm->maxHit - 2) + "/" + std::to_string(lm->maxHit));
  EXPECT_EQ(hud->HitsLeft(), lm->maxHit - 2);

  // NOS: empty while it burns, filling through its cooldown.
  auto* nos = t.Find("Canvas/HUD/Gauges/Nos/Fill")->GetComponent<rr::Image>();
  auto* spin = t.Find("Canvas/HUD/Gauges/Spin/Fill")->GetComponent<rr::Image>();
  EXPECT_EQ(nos->fillAmount, 1.0f);
  EXPECT_EQ(spin->fillAmount, 1.0f);
  // The times come from the component itself, so retuning the booster does not break the sums
  // below.
  VehicleBoosterEffect& booster = *lm->vehiclePlayer->vehicleBoosterEffect;
  lm->Nos();
  lm->Rotate360Vehicle(100);
  t.Advance(1);
  EXPECT_EQ(nos->fillAmount, 0.0f);
  EXPECT_LT(spin->fillAmount, 0.2f);
  // One second has already passed, so this ends half a cooldown after the burn. With a burn of 3 s
  // and a cooldown of 10 s: 1 + (3 - 1 + 5) = 8 s, which is 3 s of burning and 5 s of filling,
  // hence 0.5.
  t.Advance(booster.nosDuration - 1 + booster.cooldownTime / 2);
  EXPECT_NEAR(nos->fillAmount, 0.5f, 0.05f);
  t.Advance(booster.cooldownTime);
  EXPECT_EQ(nos->fillAmount, 1.0f);
  EXPECT_EQ(spin->fillAmount, 1.0f);
}

TEST_F(HudTest, TheFailPanelSaysWhyTheRunFailed) {
  struct Case {
    const char* name;
    void (*fail)(LevelManager&);
    const char* says;
  };
  const Case cases[] = {
      {"time up",
       [](LevelManager& m) {
         // The countdown needs this challenge, and 0.01 s is less than one frame, so the time runs
         // out on the first step after it.
         m.currentChallenge = "time attack";
         m.timer = 0.01f;
       },
       "Time's up!"},
      {"fell off", [](LevelManager&) { rr::World::Current().FindObjectOfType<Level>()->SetLevelFail(); }, "fell off"},
      {"wrecked", [](LevelManager& m) { m.vehiclePlayer->OnPlayerDeath(); }, "wrecked"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Loads the scene anew for each case, so the failure before it is gone and lm points to the
    // new manager.
    Start();
    c.fail(*lm);
    t.Step(2);
    // Shown by the first two cases, whose text must not turn into the one for a wreck. The third
    // has failed for this reason already.
    lm->FailLevel(LevelFailReason::Wrecked);  // a later cause changes nothing
    t.Step();
    ASSERT_TRUE(lm->levelFailPanel->ActiveSelf());
    ASSERT_TRUE(lm->levelFailReasonText->Owner().ActiveInHierarchy());
    EXPECT_THAT(lm->levelFailReasonText->text, ::testing::HasSubstr(c.says));
    EXPECT_EQ(t.LabelText("Canvas/LevelFailPanel/Window/RewardLabel"), "Missed reward");
  }
}

TEST_F(HudTest, TheCompletePanelCountsAScoreAndThenTheCoinsPaid) {
  Start();
  lm->OnLevelCompleted();
  // The panel changes its labels as it plays: after 6 s it still counts the score, and by 9 s it
  // shows the coins and its buttons. Changing the length of its animation means changing these
  // waits.
  t.Advance(6);
  EXPECT_EQ(t.LabelText("Canvas/LevelCompletePanel/Window/CoinsLabel"), "Stunts");
  EXPECT_EQ(t.LabelText("Canvas/LevelCompletePanel/Window/TotalLabel"), "Score");
  t.Advance(3);
  EXPECT_EQ(t.LabelText("Canvas/LevelCompletePanel/Window/Paid"), std::to_string(lm->reward + lm->bonus));
  EXPECT_TRUE(Shown("Canvas/LevelCompletePanel/Window/Buttons"));
}

}  // namespace
