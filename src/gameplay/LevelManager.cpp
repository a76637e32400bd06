// The level manager's run of a level. Every collaborator that a later part of the game brings
// (audio, ads, connectivity, the truck's game component, the minimap, the loading panel) is
// tested at each use and its step is skipped when it is missing, so the rest of a sequence
// still runs. Decisions on open points:
//   - a stored truck index outside the templates falls back to truck 0 with a warning;
//   - the countdown shows "00:00" at and after the time-out, never a negative time;
//   - the spin trick's cooldown runs down every frame, whether or not the level clock runs;
//   - without a loading panel a scene change goes straight to the scene manager.
#include "gameplay/LevelManager.hpp"

#include "ads/AdsManager.hpp"
#include "ads/InternetCheck.hpp"
#include "audio/AudioManager.hpp"
#include "audio/MusicManager.hpp"
#include "audio/SFXManager.hpp"
#include "core/BestTimes.hpp"
#include "core/GhostFiles.hpp"
#include "core/SaturatingAdd.hpp"
#include "core/SavedProgress.hpp"
#include "core/TextFormat.hpp"
#include "gameplay/AssetManager.hpp"
#include "gameplay/GhostTruck.hpp"
#include "gameplay/TaskManager.hpp"
#include "gameplay/TaskUiManager.hpp"
#include "menus/GlobalValues.hpp"
#include "menus/InstructionsPopupManager.hpp"
#include "menus/LevelsUiManager.hpp"
#include "platform/engine/audio/AudioSource.hpp"
#include "platform/engine/audio/AudioSystem.hpp"
#include "platform/engine/core/Log.hpp"
#include "platform/engine/core/Random.hpp"
#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/core/World.hpp"
#include "platform/engine/motion/TweenAnimation.hpp"
#include "platform/engine/motion/Tweens.hpp"
#include "platform/engine/presentation/MinimapController.hpp"
#include "platform/engine/presentation/ParticleSystem.hpp"
#include "platform/engine/scene/SceneManager.hpp"
#include "platform/engine/time/Clock.hpp"
#include "platform/engine/ui/Button.hpp"
#include "platform/engine/ui/Image.hpp"
#include "platform/engine/ui/Text.hpp"
#include "platform/engine/ui/UiRect.hpp"
#include "platform/engine/ui/UiParticleEmitter.hpp"
#include "platform/physics/RigidBody.hpp"
#include "platform/services/ProgressionAnalytics.hpp"
#include "platform/vehicle/FollowCamera.hpp"
#include "platform/vehicle/VehicleController.hpp"
#include "presentation/LoadingManager.hpp"
#include "presentation/TextEffects.hpp"
#include "vehicle/VehiclePlayer.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>

namespace {

void PlaySfx(const std::string& key) {
  if (AudioManager::instance && AudioManager::instance->sfxManager) AudioManager::instance->sfxManager->PlaySFX(key);
}

void StopSfx(const std::string& key) {
  if (AudioManager::instance && AudioManager::instance->sfxManager) AudioManager::instance->sfxManager->StopSFX(key);
}

void StopCrowd() {
  if (AudioManager::instance) AudioManager::instance->StopAllCrowdSounds();
}

// Gives null when either manager is missing, so callers test the result once.
MusicManager* Music() { return AudioManager::instance ? AudioManager::instance->musicManager.Get() : nullptr; }

void SetActive(const rr::Ref<rr::SceneObject>& o, bool on) {
  if (o) o->SetActive(on);
}

// The level-content key: the mode, "_level_", the level number.
std::string ContentKey(const std::string& mode, int level) { return fmt::format("{0}_level_{1}", mode, level); }

const rr::Color kAlertYellow{1.0f, 0.92156863f, 0.015686275f, 1.0f};
const rr::Color kAlertRed{1.0f, 0.0f, 0.0f, 1.0f};

}  // namespace

LevelManager::LevelManager() = default;

// Set in OnCreate rather than OnStart, so the manager can be found before its own start step has
// run. The base class keeps its own reference to the same object, and the two are set and cleared
// together.
void LevelManager::OnCreate() {
  instance = this;
  LevelHost::instance = this;
}

void LevelManager::OnDestroy() {
  // Cleared only while it still names this object: if another manager has been created before this
  // one is destroyed, the newer reference must survive.
  if (instance == this) instance = nullptr;
  if (LevelHost::instance == this) LevelHost::instance = nullptr;
}

// --- Scene start ---

void LevelManager::OnStart() {
  rr::ProgressionAnalytics::Initialize();
  Preload();
  // The time scale may still be 0 from a pause; the level begins at normal speed.
  rr::Clock::SetScale(1);
  if (AdsManager::Instance) AdsManager::Instance->HideMrecWithFallback();
}

// Creates the truck, settles which mode, challenge and level are being played, and for stunts
// brings in the level content. Each use_Default flag keeps the value already on the component in
// place of the player's choice.
void LevelManager::Preload() {
  if (!use_DefaultPlayers) currentPlayerIndex = SavedProgress::GetInt("selectedItemIndex", 0);
  if (playerVehicle.empty()) {
    rr::Log::Warn("LevelManager: no truck templates in playerVehicle; no truck is created");
  } else {
    // A local copy, so currentPlayerIndex keeps the stored value even when truck 0 stands in for
    // it.
    int index = currentPlayerIndex;
    if (index < 0 || index >= static_cast<int>(playerVehicle.size())) {
      rr::Log::Warn("LevelManager: truck index {} is outside the {} truck templates; using truck 0", index,
                    playerVehicle.size());
      index = 0;
    }
    currentPlayer = rr::World::Current().Spawn(playerVehicle[index]);
    if (currentPlayer) {
      // The same body is kept under two names; rbTruck is the one TruckBody falls back on until
      // StartLevel has set currentRb.
      TruckRb = currentPlayer->GetComponentInChildren<rr::RigidBody>(true);
      rbTruck = TruckRb;
      vehiclePlayer = currentPlayer->GetComponentInChildren<VehiclePlayer>(true);
      truckController = currentPlayer->GetComponentInChildren<rr::VehicleController>(true);
    }
  }

  if (!use_DefaultMode) currentMode = SavedProgress::GetString("modeSelected", "");
  if (!use_DefaultChallenge) currentChallenge = SavedProgress::GetString("challengeSelected", "");
  // A static of the level menu rather than a saved value, so it holds the choice across scene
  // changes only while the program runs.
  if (!use_DefaultLevel) currentLevelIndex = LevelsUiManager::levelNo;

  // Other modes bring their level in the scene's own content.
  if (SavedProgress::GetString("modeSelected", "") != "stunts") return;

  if (currentPlayer) {
    // The truck is put at the stunt start, turned half round, before the course itself is created.
    currentPlayer->transform.SetLocalPosition(stuntPos4VehicleSpawn);
    currentPlayer->transform.SetLocalEuler({0, -180, 0});
  }
  // Mode "stunts" and level 3 give the key "stunts_level_3". NextLevel builds its key the same way
  // to ask whether a further level exists.
  if (assetManager) assetManager->InstantiateAssetByKey(ContentKey(currentMode, currentLevelIndex));
}

// --- Objectives panel and level start ---

void LevelManager::ShowObjectivesPanel(std::string _string) {
  SetActive(objectivesPanel, true);
  if (objectivesText) objectivesText->text = std::move(_string);
  // The panel doesn't pause the game: time runs at normal speed while it is shown.
  rr::Clock::SetScale(1);
}

void LevelManager::HideObjectivesPanel() {
  SetActive(objectivesPanel, false);
  if (objectivesText) objectivesText->text.clear();
  // This is what begins a level: the level script has hooked its own StartLevel here, and that
  // calls StartLevel of this class. The panel is already hidden and its text cleared when the
  // handlers run.
  if (OnObjectiveHides.HasHandlers()) OnObjectiveHides.Raise();
  // Comes last, so the run begins at normal speed whatever a handler did to the time scale.
  rr::Clock::SetScale(1);
}

// Brings up the HUD, the truck and the camera, then starts the clocks, the recorder and the ghost.
// The truck is switched on before its pose is first recorded and before the ghost copies its
// shape.
void LevelManager::StartLevel() {
  SetActive(gameplayPanel, true);
  SetActive(currentPlayer, true);
  if (rr::SceneObject* cam = FollowCameraObject()) cam->SetActive(true);
  if (vehicleCamera) vehicleCamera->SetTarget(currentPlayer);
  // From here on TruckBody answers with this body, and ResetVehicle, which does nothing without
  // currentRb, begins to work.
  if (currentPlayer) currentRb = currentPlayer->GetComponentInChildren<rr::RigidBody>(true);
  if (currentPlayer)
    if (rr::MinimapController* minimap = rr::MinimapController::Current()) minimap->SetPlayer(currentPlayer);
  // A maxTime of 0 leaves the HUD timer off and CheckTime idle; a level with 90 seconds starts
  // with timer at 90.
  if (maxTime > 0) {
    SetActive(levelTimerGobj, true);
    can_startLevelTimer = true;
    timer = maxTime;
  }
  if (MusicManager* music = Music()) music->PlayGameSceneMusic();
  // The run's own clock, apart from the HUD's (which counts down in "time attack").
  runTime_ = 0;
  // runClockOn_ goes off at the end of the run while runStarted_ stays set, which is how
  // RecordRunTime knows that there was a run to record.
  runClockOn_ = true;
  runStarted_ = true;
  if (currentPlayer) ghostRecorder_.Begin(TruckPose());
  // The key is made from the same three values as in RecordRunTime, so the ghost found here is the
  // one saved by an earlier best run of this level and challenge.
  StartGhost(BestTimes::Key(currentMode, currentLevelIndex, currentChallenge));
}

void LevelManager::ShowRunClock() {
  // Time attack shows its countdown instead; the run is still timed and recorded there.
  if (!runClock || currentChallenge == "time attack") return;
  // Placed once, when it first appears: at x 255 beside a level timer that is on, or at x 0 when
  // there is none. StartLevel has switched the timer on by then.
  if (!runClock->ActiveSelf()) {
    runClock->SetActive(true);
    if (auto* rect = runClock->GetComponent<rr::UiRect>())
      rect->SetAnchoredPosition({levelTimerGobj && levelTimerGobj->ActiveSelf() ? 255.0f : 0.0f, -130.0f});
  }
  if (runClockText) runClockText->text = BestTimes::Format(runTime_);
}

GhostPose LevelManager::TruckPose() const {
  // RecordRunTime calls this without testing for a truck, so a missing one must give a default
  // pose and not fail.
  if (!currentPlayer) return {};
  return {currentPlayer->transform.Position(), currentPlayer->transform.Rotation()};
}

void LevelManager::StartGhost(const std::string& bestKey) {
  // A manager makes one ghost, so starting the level again keeps the first. The showGhost setting
  // counts as on until a 0 has been saved for it.
  if (ghost_ || !currentPlayer || SavedProgress::GetInt("showGhost", 1) == 0) return;
  const std::filesystem::path path = GhostFiles::PathFor(rr::World::Current().DataDir(), bestKey);
  std::optional<GhostRecording> recording = GhostFiles::Load(path);
  // A key without a recording that loads, as on a first attempt, gives a run without a ghost.
  if (!recording) return;
  rr::Log::Info("Ghost: replaying {} ({:.2f} s)", path.string(), recording->DurationSeconds());
  ghost_ = GhostTruck::Create(*currentPlayer, std::move(*recording));
}

// --- The level clock ---

void LevelManager::Update() {
  if (runClockOn_) {
    // The clock moves first, so the recorded pose is stamped with this frame's time, and the ghost
    // reads the same time in its LateUpdate.
    runTime_ += rr::Clock::Delta();
    if (currentPlayer) ghostRecorder_.Add(runTime_, TruckPose());
    ShowRunClock();
  }
  CheckTime();
  // The timer stops at or just below 0, and Rotate360Task takes anything that isn't above 0 as
  // ready.
  if (boostRotationTimer > 0) boostRotationTimer -= rr::Clock::Delta();
}

// Moves the level timer by one frame and redraws it. In time attack it counts down through three
// warnings, each with a flag of its own so that it is given once, and fails the level when the
// time is used up.
void LevelManager::CheckTime() {
  if (!can_startLevelTimer) return;
  auto popup = [this](const char* message) {
    if (!instructionsPopupManager) return;
    instructionsPopupManager->Owner().SetActive(true);
    instructionsPopupManager->ShowInstructions(message);
  };
  auto alert = [this](rr::Color colour) {
    if (levelTimerText) levelTimerText->color = colour;
    if (!alertImage) return;
    alertImage->color = colour;
    alertImage->Owner().SetActive(true);
    if (auto* anim = alertImage->Owner().GetComponent<rr::TweenAnimation>()) anim->Play();
  };

  if (currentChallenge == "time attack") {
    timer -= rr::Clock::Delta();
    // The lower bound keeps warnings from piling up: a level that starts at 15 seconds skips this
    // one and begins with the 20-second warning.
    if (timer > 20 && timer < 30 && !alertUnder30Played) {
      popup("Hurry up! Remaining time: 30 Sec");
      alertUnder30Played = true;
    }
    if (timer > 10 && timer < 20 && !alertUnder20Played) {
      alert(kAlertYellow);
      PlaySfx("alert");
      popup("Remaining time: 20 Sec");
      alertUnder20Played = true;
    }
    if (timer > 0 && timer < 10 && !alertUnder10Played) {
      alert(kAlertRed);
      // The first alert is stopped before the second starts, so the two don't sound together.
      StopSfx("alert");
      PlaySfx("alert2");
      popup("Only 10 Sec are left");
      alertUnder10Played = true;
    }
    // is_failed lets the time-out through once. Failing also switches can_startLevelTimer off, so
    // CheckTime returns at its first line from the next frame on.
    if (timer <= 0 && !is_failed) {
      StopSfx("alert2");
      FailLevel(LevelFailReason::TimeUp);
      StopCrowd();
      is_failed = true;
    }
  } else {
    timer += rr::Clock::Delta();
  }

  // Minutes and the remaining seconds are both rounded down: 83.9 seconds gives 1 and 23, shown as
  // "01:23".
  const float shown = std::max(timer, 0.0f);
  const int minutes = static_cast<int>(std::floor(shown / 60));
  const int seconds = static_cast<int>(std::floor(shown - static_cast<float>(minutes) * 60.0f));
  if (levelTimerText) levelTimerText->text = TextFormat::Format("{0:00}:{1:00}", {minutes, seconds});
}

// --- HUD coins ---

void LevelManager::AddCoin(int _int) {
  // Two counts running side by side would both change coin, so the old one is stopped before a new
  // one starts.
  if (IsRoutineRunning(coinCountRoutine_)) StopRoutine(coinCountRoutine_);
  coinCountRoutine_ = StartRoutine(CoinCountRoutine(_int));
  if (coinParticleEmitter) {
    // The rate follows the amount, so a larger award gives a denser burst of coins.
    coinParticleEmitter->rate = static_cast<float>(_int);
    coinParticleEmitter->Play();
  }
  if (coinText) {
    rr::SceneObject& label = coinText->Owner();
    if (auto* anim = label.GetComponent<rr::TweenAnimation>()) anim->Play();
    // A pulse of 1.4 seconds in all: the label grows, then returns to its normal size.
    rr::Tweens::Sequence()
        .Then(rr::Tweens::ScaleTo(label, {1.5f, 1.5f, 1.3f}, 0.7f))
        .Then(rr::Tweens::ScaleTo(label, {1, 1, 1}, 0.7f));
  }
}

rr::Routine LevelManager::CoinCountRoutine(int amount) {
  co_await rr::Wait(0.95);
  const int target = coin + amount;
  auto show = [this] {
    if (coinText) coinText->text = TextFormat::Digits(coin);
  };
  // Moves by one coin per frame in either direction, so an award of 30 takes 30 frames. A step of
  // 1 can't jump over the target, which the test for equality depends on.
  while (coin != target) {
    coin += target > coin ? 1 : -1;
    show();
    co_await rr::NextFrame();
  }
  // Needed for an amount of 0, where the loop never runs and the label would keep its old text.
  show();
}

// --- Level complete ---

void LevelManager::ShowLevelCompletePanel() {
  // A second call starts the sequence again instead of running two at once. The run time isn't
  // recorded twice, as RecordRunTime has its own latch.
  if (IsRoutineRunning(completeRoutine_)) StopRoutine(completeRoutine_);
  completeRoutine_ = StartRoutine(LevelCompleteRoutine());
}

void LevelManager::OnLevelCompleted() { ShowLevelCompletePanel(); }

// The work before the wait belongs to the moment of the finish: the truck is taken from the
// player, the clocks stop, and progress and time are saved. Leaving during the celebration
// therefore loses no progress; only the ad and the complete panel come after the wait.
rr::Routine LevelManager::LevelCompleteRoutine() {
  // From this line ResetVehicle, boost, NOS and the spin refuse to act, so the player can't
  // disturb the finish.
  TruckControlsOff();
  // The counters start now although their panel opens after the wait. With all labels set they
  // take 2 + 2 + 3 + 1 = 8 seconds, so at 5 seconds the total is still counting before the
  // player's eyes.
  loadComplete();
  StopCrowd();
  SetActive(gameplayPanel, false);
  StopSfx("alert");
  StopSfx("alert2");
  // Without this, time attack could run out during the celebration and fail a level that is
  // already won.
  can_startLevelTimer = false;
  if (screenConfettiForGamplePanel) screenConfettiForGamplePanel->Play();
  if (rr::SceneObject* cam = FollowCameraObject()) cam->SetActive(false);
  if (vehiclePlayer) SetActive(vehiclePlayer->cameraOrbit, true);
  if (truckController) truckController->StopEngine();
  PlaySfx("crowd cheering");
  if (MusicManager* music = Music()) music->StopMusic();

  const std::string key = ProgressKey();
  const int progress = SavedProgress::GetInt(key, 0);
  rr::ProgressionAnalytics::Report(rr::ProgressionStatus::Complete, "Complete Level" + std::to_string(progress));
  // Heavy linear damping takes away the speed the truck still has; its engine was stopped above.
  if (rr::RigidBody* body = TruckBody()) body->linearDamping = 100;
  // Only the level after the stored progress counts: with progress 4, finishing level 5 stores 5,
  // while playing level 3 again changes nothing. A repeated completion of level 5 finds 5 stored
  // and leaves it.
  if (currentLevelIndex == progress + 1) SavedProgress::SetInt(key, progress + 1);
  RecordRunTime();
  if (vehiclePlayer)
    for (const auto& ps : vehiclePlayer->confettiParticles)
      if (ps) ps->Owner().SetActive(true);

  co_await rr::Wait(5.0);

  if (AdsManager::Instance && InternetCheck::NetworkAvailable()) {
    AdsManager::Instance->ShowMrecWithFallback();
    AdsManager::Instance->ShowInterstitialWithFallback_WithLoading();
  }
  StopSfx("crowd cheering");
  PlaySfx("level win");
  SetActive(levelCompletePanel, true);
}

// Counts up the complete panel's figures one after another and shows the buttons at the end, so
// that the player sees the whole tally first. If the labels are all missing, the buttons appear
// within this call.
void LevelManager::loadComplete() {
  // Each counter starts the next when it has finished; a missing label passes on at once.
  auto count = [this](rr::Ref<rr::Text> label, int to, float seconds, std::function<void()> next) {
    if (!label) return next();
    // The callbacks use this object, which is why the count is bound to the component.
    rr::Tweens::CountTo(*label, 0, to, seconds).BoundTo(*this).WhenDone(std::move(next));
  };
  auto showButtons = [this] { SetActive(completePanel_Btn, true); };

  if (CoinsCount) CoinsCount->Play();
  // count is captured by value: the later steps run after this method has returned, when a
  // reference to the local would no longer be valid.
  count(coinTxt, 500, 2.0f, [this, count, showButtons] {
    if (CoinsCount) CoinsCount->Play();
    // Drawn once and passed on, so the total agrees with the two figures before it: 500 and 420
    // give 920.
    const int r = rr::Random::Range(300, 600);
    count(timeTxt, r, 2.0f, [this, count, showButtons, r] {
      // The score is a show; the line after it counts the coins the win really paid.
      count(totalTxt, r + 500, 3.0f, [this, count, showButtons] {
        if (coinsPaidTxt && CoinsCount) CoinsCount->Play();
        // The saturating sum keeps very large values from wrapping round to a negative number.
        count(coinsPaidTxt, SaturatingAdd(reward, bonus), 1.0f, showButtons);
      });
    });
  });
  rr::Log::Info("complete");
}

// Closes a finished run: stops its clock, sets the time against the saved best, saves the ghost of
// a new best and fills in the time lines of the complete panel.
void LevelManager::RecordRunTime() {
  runClockOn_ = false;
  // Holds repeated completions to one record, and leaves a level completed without StartLevel
  // untimed.
  if (!runStarted_ || runTimeRecorded_) return;
  runTimeRecorded_ = true;
  const std::string key = BestTimes::Key(currentMode, currentLevelIndex, currentChallenge);
  const bool newBest = BestTimes::Record(key, runTime_);
  rr::Log::Info("Level time: {:.2f} s{}", runTime_, newBest ? " (new best)" : "");
  // Only a new best replaces the level's ghost; the file is replaced whole or not at all.
  std::optional<GhostRecording> ghost = ghostRecorder_.Finish(runTime_, TruckPose());
  // The recorder may give no recording; the best time then still counts, but no ghost file is
  // written.
  if (newBest && ghost) {
    const std::filesystem::path path = GhostFiles::PathFor(rr::World::Current().DataDir(), key);
    // The callback below captures a copy of this pose, not the reference, because it can run after
    // ghost has gone out of scope.
    const GhostPose& end = ghost->poses.back();
    // Written on the world's file writer: the finish frame does not wait for the disk.
    GhostFiles::SaveLater(rr::World::Current().Files(), path, *ghost,
                          [path, poses = ghost->poses.size(), seconds = ghost->DurationSeconds(), end] {
                            rr::Log::Info("Ghost: saved {} ({} poses, {:.2f} s, ending at {:.2f} {:.2f} {:.2f})",
                                          path.string(), poses, seconds, end.position.x, end.position.y,
                                          end.position.z);
                          });
  }
  if (runTimeTxt) runTimeTxt->text = BestTimes::Format(runTime_);
  if (bestTimeTxt) {
    // Read after Record, so a new best shows the time of this run.
    const std::optional<float> best = BestTimes::Best(key);
    bestTimeTxt->text = best ? BestTimes::Format(*best) : std::string("--");
  }
  SetActive(newBestMark, newBest);
}

// --- Level fail ---

namespace {
std::string FailReasonLine(LevelFailReason why) {
  switch (why) {
    case LevelFailReason::TimeUp: return "Time's up! The clock ran out before the tasks were done.";
    case LevelFailReason::FellOff: return "You fell off the course.";
    case LevelFailReason::Wrecked: return "Your truck is wrecked.";
    // Gives an empty line, and ShowLevelFailPanel hides the label for this reason.
    case LevelFailReason::Unknown: break;
  }
  return "";
}
}  // namespace

void LevelManager::FailLevel(LevelFailReason why) {
  // The first reason stands: a truck that falls off and is wrecked afterwards still reads as
  // fallen. It is set before the panel opens, as the panel prints it.
  if (!failPanelShown_) failReason = why;
  ShowLevelFailPanel();
}

// Ends the run as failed and opens the fail panel. Scene events can call it directly, without
// FailLevel; failReason then stays as it was.
void LevelManager::ShowLevelFailPanel() {
  // A fall can reach the fail zone with several colliders at once, and the clock or the
  // truck's death may follow: the run fails once.
  if (failPanelShown_) return;
  failPanelShown_ = true;
  // The clock stops, but RecordRunTime isn't called: a failed run leaves the best time and its
  // ghost as they were.
  runClockOn_ = false;
  TruckControlsOff();
  rr::ProgressionAnalytics::Report(rr::ProgressionStatus::Fail,
                                   "Failed Level" + std::to_string(SavedProgress::GetInt(ProgressKey(), 0)));
  SetActive(gameplayPanel, false);
  can_startLevelTimer = false;
  if (AudioManager::instance) {
    PlaySfx("level fail");
    if (MusicManager* music = Music()) music->StopMusic();
    StopCrowd();
  }
  SetActive(levelFailPanel, true);
  auto effect = [](const rr::Ref<rr::Text>& label, int value) {
    if (!label) return;
    if (auto* fx = label->Owner().GetComponent<TextEffects>()) fx->StartEffect(TextFormat::Digits(value));
    else label->text = TextFormat::Digits(value);
  };
  // These amounts are only displayed; nothing in this method adds them to the player's cash.
  effect(levelFailRewardText, reward);
  effect(levelFailBonusRewardText, bonus);
  effect(levelFailTotalRewardText, reward + bonus);
  if (levelFailReasonText) {
    levelFailReasonText->text = FailReasonLine(failReason);
    levelFailReasonText->Owner().SetActive(failReason != LevelFailReason::Unknown);
  }
  StopSfx("alert");
  StopSfx("alert2");
  // The flag is a reflected field, so a scene can also turn this ad off from the start.
  if (AdsManager::Instance && InternetCheck::NetworkAvailable() && firstTimefale)
    AdsManager::Instance->ShowInterstitialWithFallback_WithLoading();
  firstTimefale = false;
}

// --- Leaving the level ---

bool LevelManager::LoadThroughLoadingScreen(const std::string& sceneName) {
  // The result tells whether the load was accepted. Callers set their latches only on true, so a
  // refused press can be tried again.
  if (loadingPanel) {
    loadingPanel->Owner().SetActive(true);
    return loadingPanel->LoadScene(sceneName);
  }
  return !rr::World::Current().Scenes().LoadAsync(sceneName)->Failed();
}

void LevelManager::NextLevel() {
  // Once a load is on its way a second click changes nothing, with or without a loading panel
  // (the scene manager alone would load the next scene twice and count two levels).
  if (nextLevelTaken_) return;
  rr::AudioSystem::SetPaused(false);
  rr::Clock::SetScale(1);
  // The next level exists if its content key is known: from stunts level 7 the key is
  // "stunts_level_8". Without that key or without an asset manager, the player goes to the main
  // scene.
  const bool hasNext = assetManager && assetManager->HasKey(ContentKey(currentMode, currentLevelIndex + 1));
  if (AdsManager::Instance) AdsManager::Instance->ShowInterstitialWithFallback_WithLoading();
  if (hasNext) {
    // Counted only for a load that will happen: a tap while a load runs changes nothing.
    if (LoadThroughLoadingScreen("game")) {
      nextLevelTaken_ = true;
      // The level number carries the choice into the reloaded scene, where Preload reads it unless
      // use_DefaultLevel is set.
      ++LevelsUiManager::levelNo;
      GlobalValues::Level(GlobalValues::Level() + 1);
    }
  } else {
    nextLevelTaken_ = LoadThroughLoadingScreen("main");
  }
  rr::Clock::SetScale(1);
}

void LevelManager::RestartLevel() {
  // firstTimey stays true until a load has been accepted, so a refused restart leaves the button
  // working.
  if (!firstTimey) return;
  // The press may come from a paused game, so sound and time are set going before the scene
  // changes.
  rr::AudioSystem::SetPaused(false);
  rr::Clock::SetScale(1);
  // The scene being played again: the stunt scene, or free roam's own.
  const std::string& active = rr::World::Current().Scenes().ActiveName();
  if (LoadThroughLoadingScreen(active.empty() ? std::string("game") : active)) firstTimey = false;
}

void LevelManager::QuitLevel() {
  // This latch is separate from the one in RestartLevel and works in the same way.
  if (!firstTimes) return;
  rr::AudioSystem::SetPaused(false);
  rr::Clock::SetScale(1);
  if (LoadThroughLoadingScreen("main")) firstTimes = false;
}

// --- Truck actions ---

void LevelManager::ResetVehicle() {
  // There is nothing to reset before StartLevel has set currentRb, and once the run has ended the
  // truck must stay as it is.
  if (!currentRb || controlsOff_) return;
  // The body is held for the move: without interpolation the jump isn't drawn as a slide, and
  // locked and weightless it stays at the reset point until ResetVehicleRoutine lets it go.
  currentRb->interpolate = false;
  currentRb->LockAll();
  currentRb->affectedByGravity = false;
  if (getPos)
    currentRb->Owner().transform.SetPositionAndRotation(getPos->transform.Position(), getPos->transform.Rotation());
  // A second reset during the wait moves the truck again but starts no second routine; the one
  // already running releases it.
  if (!IsRoutineRunning(resetRoutine)) resetRoutine = StartRoutine(ResetVehicleRoutine());
}

rr::Routine LevelManager::ResetVehicleRoutine() {
  co_await wait;
  // The truck may have been destroyed during the wait, so the reference is tested again.
  if (currentRb) {
    currentRb->interpolate = true;
    currentRb->UnlockAll();
    currentRb->affectedByGravity = true;
  }
  resetRoutine = {};
}

void LevelManager::BoostVehicle(float force) {
  // TruckTakesControls is true only when vehiclePlayer is set, so the call needs no null test of
  // its own.
  if (TruckTakesControls()) vehiclePlayer->TriggerBooster(force);
}

void LevelManager::Nos() {
  if (TruckTakesControls()) vehiclePlayer->Nos();
}

void LevelManager::Rotate360Vehicle(float force) { Rotate360Task(this, force); }

// A static task that holds a reference to the manager instead of using this: the manager may be
// gone after the delay, and the reference can be tested for that.
rr::Task LevelManager::Rotate360Task(rr::Ref<LevelManager> self, float force) {
  if (!self || self->boostRotationTimer > 0 || !self->TruckTakesControls()) co_return;
  self->vehiclePlayer->TriggerBooster(force);
  co_await rr::Delay(700);
  // A truck switched off or out of the player's hands in the meantime is left alone.
  if (!self || !self->TruckTakesControls()) co_return;
  self->vehiclePlayer->Rotate360();
  PlaySfx("clap");
  // The cooldown begins with the spin, 700 milliseconds after the press, and not with the boost.
  // Update runs it down.
  self->boostRotationTimer = self->boostRotationTimerDelay;
}

void LevelManager::SetVehicleParked() { StartRoutine(ParkRoutine()); }

rr::Routine LevelManager::ParkRoutine() {
  // More angular damping makes the parked truck stop turning sooner; its linear motion isn't
  // touched.
  if (rr::RigidBody* body = TruckBody()) body->angularDamping = 2;
  // The co_await is what makes this function a coroutine; no work follows it.
  co_await rr::NextFrame();
}

void LevelManager::EnemyOn() {
  // A level without a task manager or an enemy truck is left unchanged.
  if (TaskManager::instance) SetActive(TaskManager::instance->enemyTruck, true);
}

// --- Scene events ---

void LevelManager::CollectCoin() {
  if (OnCollectCoin.HasHandlers()) OnCollectCoin.Raise();
}

void LevelManager::BreakItem() {
  if (OnBreakItem.HasHandlers()) OnBreakItem.Raise();
}

void LevelManager::PlayParticleEffects(float rate) {
  // Plays the emitter that AddCoin uses, but leaves the coin count alone.
  if (!coinParticleEmitter) return;
  coinParticleEmitter->rate = rate;
  coinParticleEmitter->Play();
}

void LevelManager::hideBanner() {
  if (AdsManager::Instance) AdsManager::Instance->HideMrecWithFallback();
}

void LevelManager::SetEmissionRockRate(float rate) {
  if (ParticalRockssystem) ParticalRockssystem->emissionRate = rate;
}

// Scene events can still call this by name through Reflect; it changes nothing.
void LevelManager::SetEmissionRate(float) {}

// --- Helpers ---

std::string LevelManager::ProgressKey() const { return currentMode + "_LevelNo"; }

// The camera component's own object comes first, and vehicleCameraObj serves when only the object
// is set. The result can be null, so callers test it.
rr::SceneObject* LevelManager::FollowCameraObject() const {
  if (vehicleCamera) return &vehicleCamera->Owner();
  return vehicleCameraObj.Get();
}

// Null when no truck was created, so callers test it before they change any damping.
rr::RigidBody* LevelManager::TruckBody() const {
  if (currentRb) return currentRb.Get();
  return rbTruck.Get();
}

// The common gate of boost, NOS and spin. Once the run has ended it stays false, as no method here
// sets controlsOff_ back.
bool LevelManager::TruckTakesControls() const {
  return !controlsOff_ && vehiclePlayer && vehiclePlayer->Owner().ActiveInHierarchy();
}

void LevelManager::TruckControlsOff() {
  // Set even without a vehiclePlayer, because ResetVehicle tests this flag alone and must also be
  // refused.
  controlsOff_ = true;
  if (vehiclePlayer) vehiclePlayer->PlayerControlsOff();
}

// The quoted names are registered as written and don't follow the members, so a string should stay
// the same when its member is renamed, or whatever refers to it by name no longer finds it.
void LevelManager::Reflect(rr::TypeBuilder<LevelManager>& t) {
  t.Base<LevelHost>()
      .Field("vehicleCameraObj", &LevelManager::vehicleCameraObj)
      .Field("assetManager", &LevelManager::assetManager)
      .Field("instructionsPopupManager", &LevelManager::instructionsPopupManager)
      .Field("taskUiHandler", &LevelManager::taskUiHandler)
      .Field("coinParticleEmitter", &LevelManager::coinParticleEmitter)
      .Field("screenConfettiForGamplePanel", &LevelManager::screenConfettiForGamplePanel)
      .Field("use_DefaultMode", &LevelManager::use_DefaultMode)
      .Field("currentMode", &LevelManager::currentMode)
      .Field("stuntModeEnv", &LevelManager::stuntModeEnv)
      .Field("freeModeEnv", &LevelManager::freeModeEnv)
      .Field("currentEnvironmentModel", &LevelManager::currentEnvironmentModel)
      .Field("use_DefaultChallenge", &LevelManager::use_DefaultChallenge)
      .Field("currentChallenge", &LevelManager::currentChallenge)
      .Field("use_DefaultLevel", &LevelManager::use_DefaultLevel)
      .Field("currentLevelIndex", &LevelManager::currentLevelIndex)
      .Field("currentLevels", &LevelManager::currentLevels)
      .Field("currentLevel", &LevelManager::currentLevel)
      .Field("reward", &LevelManager::reward)
      .Field("bonus", &LevelManager::bonus)
      .Field("maxHit", &LevelManager::maxHit)
      .Field("maxTime", &LevelManager::maxTime)
      .Field("coinHolder", &LevelManager::coinHolder)
      .Field("coinText", &LevelManager::coinText)
      .Field("coin", &LevelManager::coin)
      .Field("gameplayPanel", &LevelManager::gameplayPanel)
      .Field("loadingPanel", &LevelManager::loadingPanel)
      .Field("levelTimerGobj", &LevelManager::levelTimerGobj)
      .Field("alertImage", &LevelManager::alertImage)
      .Field("levelTimerText", &LevelManager::levelTimerText)
      .Field("objectivesPanel", &LevelManager::objectivesPanel)
      .Field("objectivesText", &LevelManager::objectivesText)
      .Field("SkipCutscene", &LevelManager::SkipCutscene)
      .Field("loadingPaneldemo", &LevelManager::loadingPaneldemo)
      .Field("levelCompletePanel", &LevelManager::levelCompletePanel)
      .Field("levelFailPanel", &LevelManager::levelFailPanel)
      .Field("levelFailRewardText", &LevelManager::levelFailRewardText)
      .Field("levelFailBonusRewardText", &LevelManager::levelFailBonusRewardText)
      .Field("levelFailTotalRewardText", &LevelManager::levelFailTotalRewardText)
      .Field("use_DefaultPlayers", &LevelManager::use_DefaultPlayers)
      .Field("currentPlayerIndex", &LevelManager::currentPlayerIndex)
      .Field("playerVehicle", &LevelManager::playerVehicle)
      .Field("vehicleCamera", &LevelManager::vehicleCamera)
      .Field("cityPos4VehicleSpawn", &LevelManager::cityPos4VehicleSpawn)
      .Field("parkingPos4VehicleSpawn", &LevelManager::parkingPos4VehicleSpawn)
      .Field("stuntPos4VehicleSpawn", &LevelManager::stuntPos4VehicleSpawn)
      .Field("timer", &LevelManager::timer)
      .Field("boostRotationTimer", &LevelManager::boostRotationTimer)
      .Field("boostRotationTimerDelay", &LevelManager::boostRotationTimerDelay)
      .Field("is_failed", &LevelManager::is_failed)
      .Field("can_startLevelTimer", &LevelManager::can_startLevelTimer)
      .Field("getPos", &LevelManager::getPos)
      .Field("checkToplay", &LevelManager::checkToplay)
      .Field("dustPartical", &LevelManager::dustPartical)
      .Field("ParticalDustsystem", &LevelManager::ParticalDustsystem)
      .Field("ParticalRockssystem", &LevelManager::ParticalRockssystem)
      .Field("CoinsCount", &LevelManager::CoinsCount)
      .Field("coinTxt", &LevelManager::coinTxt)
      .Field("timeTxt", &LevelManager::timeTxt)
      .Field("totalTxt", &LevelManager::totalTxt)
      .Field("completePanel_Btn", &LevelManager::completePanel_Btn)
      .Field("coinsPaidTxt", &LevelManager::coinsPaidTxt)
      .Field("levelFailReasonText", &LevelManager::levelFailReasonText)
      .Field("runTimeTxt", &LevelManager::runTimeTxt)
      .Field("bestTimeTxt", &LevelManager::bestTimeTxt)
      .Field("newBestMark", &LevelManager::newBestMark)
      .Field("runClock", &LevelManager::runClock)
      .Field("runClockText", &LevelManager::runClockText)
      .Field("firstTimefale", &LevelManager::firstTimefale)
      .Field("firstTimes", &LevelManager::firstTimes)
      .Field("firstTimey", &LevelManager::firstTimey)
      .Op("ShowObjectivesPanel", &LevelManager::ShowObjectivesPanel)
      .Op("HideObjectivesPanel", &LevelManager::HideObjectivesPanel)
      .Op("StartLevel", &LevelManager::StartLevel)
      .Op("ShowLevelCompletePanel", &LevelManager::ShowLevelCompletePanel)
      .Op("OnLevelCompleted", &LevelManager::OnLevelCompleted)
      .Op("ShowLevelFailPanel", &LevelManager::ShowLevelFailPanel)
      .Op("AddCoin", &LevelManager::AddCoin)
      .Op("NextLevel", &LevelManager::NextLevel)
      .Op("RestartLevel", &LevelManager::RestartLevel)
      .Op("QuitLevel", &LevelManager::QuitLevel)
      .Op("ResetVehicle", &LevelManager::ResetVehicle)
      .Op("BoostVehicle", &LevelManager::BoostVehicle)
      .Op("Nos", &LevelManager::Nos)
      .Op("Rotate360Vehicle", &LevelManager::Rotate360Vehicle)
      .Op("SetVehicleParked", &LevelManager::SetVehicleParked)
      .Op("EnemyOn", &LevelManager::EnemyOn)
      .Op("CollectCoin", &LevelManager::CollectCoin)
      .Op("BreakItem", &LevelManager::BreakItem)
      .Op("PlayParticleEffects", &LevelManager::PlayParticleEffects)
      .Op("hideBanner", &LevelManager::hideBanner)
      .Op("loadComplete", &LevelManager::loadComplete)
      .Op("SetEmissionRockRate", &LevelManager::SetEmissionRockRate)
      .Op("SetEmissionRate", &LevelManager::SetEmissionRate);
}
