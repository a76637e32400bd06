// The gameplay HUD's controller: pausing freezes a running level, Home and Retry leave the
// scene once, the door button toggles the doors, and the home and retry buttons vibrate only
// when vibration is chosen.
#include "LevelRig.hpp"

#include "ads/AdsManager.hpp"
#include "core/SavedProgress.hpp"
#include "gameplay/GameManager.hpp"
#include "gameplay/PlayerManager.hpp"
#include "platform/engine/audio/AudioSystem.hpp"
#include "platform/engine/motion/Tweens.hpp"
#include "platform/engine/scene/SceneManager.hpp"
#include "platform/engine/time/Clock.hpp"
#include "platform/services/Vibration.hpp"
#include "presentation/LoadingManager.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using rr::test::LevelRig;
using rr::test::TestWorld;

// Builds a HUD controller with a pause panel and a loading panel on top of a level rig, all in one
// test world. The tests call the button handlers directly, advance time, then read the results
// from the panels, the clock, the log, the ad requests or the vibration record. Scene loads end up
// as names in `switches`, so a repeated load would show as a second entry. The vibration record is
// static, so the constructor clears it before anything is pressed.
class GameManagerTest : public ::testing::Test {
 protected:
  GameManagerTest() {
    rr::test::UseMenuAndGameScenes(t, switches);
    rr::Vibration::ClearRecord();

    pause = t.Create("Pause");
    pause->SetActive(false);
    gm = t.Create("HUDController")->AddComponent<GameManager>();
    gm->gameplayPanel = rig.hud;
    gm->pausePanel = pause;
    rr::SceneObject* loading = t.Create("Loading");
    gm->loadingPanel = loading->AddComponent<LoadingManager>();
    loading->SetActive(false);
  }
  // The clock's scale and the audio pause are static state.
  // TheSettingsButtonFreezesAndUnfreezesTime ends with the scale at 0, for example, so both are
  // put back here for whatever runs next.
  ~GameManagerTest() override {
    rr::Clock::SetScale(1);
    rr::AudioSystem::SetPaused(false);
  }

  // The pause button as the scene wires it.
  void PressPause() {
    // A press takes two calls, while resuming in these tests takes just PauseGame(false), after
    // which the level's clock runs again.
    gm->PauseGame(true);
    gm->SetTimeScale(0);
  }

  // Must stay declared before `rig`, whose initializer takes this world; members are built in
  // declaration order and destroyed in reverse.
  TestWorld t{rr::test::TestWorldOptions{.realAssets = false}};
  LevelRig rig{t};
  std::vector<std::string> switches;
  rr::SceneObject* pause = nullptr;
  GameManager* gm = nullptr;
};

TEST_F(GameManagerTest, APausedTimeAttackLevelDoesNotTimeOutUntilResumed) {
  rig.lm->currentChallenge = "time attack";
  rig.lm->maxTime = 25;
  rig.Start();
  rig.lm->StartLevel();
  t.Advance(1);

  PressPause();
  EXPECT_TRUE(pause->ActiveSelf());
  EXPECT_FALSE(rig.hud->ActiveSelf());
  EXPECT_TRUE(rr::AudioSystem::Paused());
  // 1 s has been played and 40 s more would go well past the 25 s limit, so an open fail panel
  // here would mean that the pause let time through.
  t.Advance(40);
  EXPECT_FALSE(rig.failPanel->ActiveSelf());
  EXPECT_FALSE(rig.lm->is_failed);

  gm->PauseGame(false);
  EXPECT_FALSE(pause->ActiveSelf());
  EXPECT_TRUE(rig.hud->ActiveSelf());
  EXPECT_FALSE(rr::AudioSystem::Paused());
  // Only the 1 s before the pause was used, leaving 24 s; 30 s is enough to run out.
  t.Advance(30);
  EXPECT_TRUE(rig.failPanel->ActiveSelf());
}

TEST_F(GameManagerTest, HomeTwiceLoadsTheMenuOnce) {
  rig.Start();
  gm->GoToMainMenu();
  gm->GoToMainMenu();
  EXPECT_EQ(t.log().CountPrefix("GameManager: the scene is already being left; Home ignored"), 1);
  EXPECT_FALSE(gm->firstTime);
  // Leaves time for a second load to show up, should the ignored press have started one.
  t.Advance(10);
  EXPECT_EQ(switches, std::vector<std::string>{"main"});
}

TEST_F(GameManagerTest, RetryLoadsTheSameLevelAgain) {
  SavedProgress::SetInt("Level", 3);
  rig.Start();
  gm->Retry();
  gm->Retry();
  t.Advance(10);
  EXPECT_EQ(switches, std::vector<std::string>{"game"});
  EXPECT_EQ(SavedProgress::GetInt("Level", 0), 3);  // nothing written: the same level
}

// Which player manager the door button reaches: none, the one set on the controller, or (unset,
// as the truck is created at run time) the live one.
enum class DoorTarget { none, set, live };

TEST_F(GameManagerTest, TheDoorButtonOpensThenCloses) {
  for (DoorTarget target : {DoorTarget::none, DoorTarget::set, DoorTarget::live}) {
    SCOPED_TRACE(static_cast<int>(target));
    GameManager* door = t.Create("DoorController")->AddComponent<GameManager>();
    std::vector<std::string> events;
    rr::SceneObject* truck = nullptr;
    if (target != DoorTarget::none) {
      truck = t.Create("Truck");
      PlayerManager* player = truck->AddComponent<PlayerManager>();
      player->onDoorOpenEvent.AddListener([&] { events.push_back("open"); });
      player->onDoorCloseEvent.AddListener([&] { events.push_back("close"); });
      if (target == DoorTarget::set) door->playerManager = player;
    }
    t.Step(1);
    // The three rounds share one log and each adds two door lines. Reading from this mark keeps
    // the earlier rounds' lines out; without it the third round would find six.
    const int before = static_cast<int>(t.log().Texts().size());

    door->OpenCloseDoor();
    EXPECT_EQ(door->busDoors, 1);
    door->OpenCloseDoor();
    EXPECT_EQ(door->busDoors, 0);

    std::vector<std::string> doorLines;
    const std::vector<std::string> lines = t.log().Texts();
    for (size_t i = static_cast<size_t>(before); i < lines.size(); ++i)
      if (lines[i].rfind("door ", 0) == 0) doorLines.push_back(lines[i]);
    // Expected for DoorTarget::none too: the controller logs and flips `busDoors` even with no
    // player manager to tell.
    EXPECT_EQ(doorLines, (std::vector<std::string>{"door opening", "door closing"}));
    const std::vector<std::string> expected =
        target == DoorTarget::none ? std::vector<std::string>{} : std::vector<std::string>{"open", "close"};
    EXPECT_EQ(events, expected);
    // Removes this round's truck so that the `live` round finds its own manager, not the one left
    // by `set`. It also goes while `events`, which its listeners hold by reference, still exists.
    if (truck) t.world().Destroy(truck);
    t.Step(1);
  }
}

TEST_F(GameManagerTest, TheAdButtonsGoThroughTheAdFacade) {
  AdsManager* ads = t.Create("Ads")->AddComponent<AdsManager>();
  rig.Start();
  // `start` is fixed when the lambda is made, after rig.Start(), so each call returns a copy of
  // all requests made since then.
  const auto since = [&, start = ads->Requests().size()] {
    return std::vector<std::string>(ads->Requests().begin() + static_cast<std::ptrdiff_t>(start),
                                    ads->Requests().end());
  };
  t.Advance(1.1);  // the MREC is hidden a second after the start
  EXPECT_EQ(since(), std::vector<std::string>{"hide mrec"});

  PressPause();
  gm->PauseGame(false);
  gm->HomeButtonRC_Ad();
  gm->HomeButtonRC_Ad();  // once per scene
  gm->RestartButtonRC_Ad();
  gm->LevelCompleteRC_Ad();
  gm->GoToMainMenu();
  gm->GoToMainMenu();  // ignored: no second interstitial
  // After the first hide, pausing gives "mrec" and "interstitial" and resuming gives "hide mrec".
  // The last four are one each for the first Home ad press, Restart, Level Complete and the first
  // GoToMainMenu.
  EXPECT_EQ(since(), (std::vector<std::string>{"hide mrec", "mrec", "interstitial", "hide mrec", "interstitial",
                                               "interstitial", "interstitial", "interstitial"}));
}

TEST_F(GameManagerTest, TheSettingsButtonFreezesAndUnfreezesTime) {
  rig.Start();
  // Starts frozen so that the next call has something to undo; at a scale of 1 the first check
  // would pass even if it did nothing.
  gm->SetTimeScale(0);
  gm->ShowSettingsPanel(false);
  EXPECT_EQ(rr::Clock::Scale(), 1.0f);
  gm->ShowSettingsPanel(true);
  EXPECT_EQ(rr::Clock::Scale(), 0.0f);
}

TEST_F(GameManagerTest, QuittingStopsEveryTween) {
  rig.Start();
  rr::SceneObject* box = t.Create("Box");
  rr::Tweens::MoveTo(*box, {10, 0, 0}, 5);
  t.Advance(1);
  const float x = box->transform.Position().x;
  EXPECT_GT(x, 0.0f);
  t.world().NotifyQuit();
  // With the 1 s already run this makes 6 s, longer than the 5 s tween, so a tween that survived
  // the quit would have reached x = 10.
  t.Advance(5);
  EXPECT_EQ(rr::Tweens::ActiveCount(), 0);
  EXPECT_EQ(box->transform.Position().x, x);  // left where it was, not jumped to its end
}

TEST_F(GameManagerTest, VibrationIsLoggedAndFollowsTheSwitch) {
  // Vibration is chosen here, so the empty record below can come only from the switch.
  SavedProgress::SetInt("VibrationValue", 1);
  rig.Start();
  rr::Vibration::SetEnabled(false);
  gm->Retry();
  // The switch is static and must be on again for the direct call below and for later tests.
  rr::Vibration::SetEnabled(true);
  EXPECT_TRUE(rr::Vibration::Record().empty());
  rr::Vibration::Vibrate(120);
  EXPECT_EQ(rr::Vibration::Record(), std::vector<int>{120});
  EXPECT_TRUE(t.log().Contains("Vibrate: 120 ms"));
}

struct VibrationCase {
  std::optional<int> value;  // "VibrationValue", or absent
  std::vector<int> expected;
};

TEST(GameManagerVibrationTest, HomeAndRetryVibrateOnlyWhenVibrationIsChosen) {
  for (const VibrationCase& c :
       {VibrationCase{std::nullopt, {}}, VibrationCase{2, {}}, VibrationCase{1, {rr::Vibration::kStandardMs}}})
    for (bool home : {true, false}) {
      SCOPED_TRACE((c.value ? std::to_string(*c.value) : "absent") + (home ? " home" : " retry"));
      TestWorld t{rr::test::TestWorldOptions{.realAssets = false}};
      t.WriteAsset("scenes/main.json", R"({ "objects": [ { "name": "Menu" } ] })");
      t.WriteAsset("scenes/game.json", R"({ "objects": [ { "name": "Gameplay" } ] })");
      t.world().Scenes().SetBuild({{"main", "scenes/main.json"}, {"game", "scenes/game.json"}});
      // Drops what the previous round recorded, since the record outlives each round's world.
      rr::Vibration::ClearRecord();
      if (c.value) SavedProgress::SetInt("VibrationValue", *c.value);
      GameManager* gm = t.Create("HUDController")->AddComponent<GameManager>();
      rr::SceneObject* loading = t.Create("Loading");
      gm->loadingPanel = loading->AddComponent<LoadingManager>();
      loading->SetActive(false);
      t.Step(1);
      if (home) gm->GoToMainMenu();
      else gm->Retry();
      // Compares the whole list, so with value 1 a press that vibrated twice would fail as well.
      EXPECT_EQ(rr::Vibration::Record(), c.expected);
    }
}

}  // namespace
