/*
 * Handles the gameplay screen's buttons (pause, settings, home, retry, doors) and the ads, click
 * sound and vibration that go with them. Home and retry both pass through Leave, which accepts one
 * scene change and, once leaving_ is set, refuses the rest; the ad and the vibration follow only
 * an accepted change. Pausing, settings and leaving all write the same global time scale, so the
 * last call decides whether time runs.
 */
#include "gameplay/GameManager.hpp"

#include "ads/AdsManager.hpp"
#include "audio/clickManager.hpp"
#include "core/SavedProgress.hpp"
#include "gameplay/PlayerManager.hpp"
#include "platform/engine/audio/AudioSystem.hpp"
#include "platform/engine/core/Log.hpp"
#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/core/World.hpp"
#include "platform/engine/motion/TweenSystem.hpp"
#include "platform/engine/scene/SceneManager.hpp"
#include "platform/engine/time/Clock.hpp"
#include "presentation/LoadingManager.hpp"
#include "vehicle/VibrateHandler.hpp"

void GameManager::OnCreate() {
  instance = this;
  if (environmentGP) environmentGP->SetActive(true);
}

void GameManager::OnStart() {
  Schedule("AdswaitSome", 1);
  Schedule("AdsCheck", 3);
}

// Clears the shared pointer only while it still points here, so a manager created before this one
// goes away keeps its registration.
void GameManager::OnDestroy() {
  if (instance.Get() == this) instance = nullptr;
}

void GameManager::OnQuit() {
  rr::TweenSystem& tweens = rr::TweenSystem::Of(rr::World::Current());
  tweens.StopAll(false);
  tweens.Clear();
}

// The banner belongs to the ad manager's start scene for now: the facade offers no banner call.
void GameManager::AdsCheck() {}

void GameManager::AdswaitSome() {
  if (AdsManager::Instance) AdsManager::Instance->HideMrecWithFallback();
}

void GameManager::playSound() {
  if (clickManager::instance) clickManager::instance->Click_Sound();
}

// A missing VibrationValue reads as 0, so the phone stays still until the setting is stored as 1.
void GameManager::VibratePhone() {
  // Through the setting's handler, so "Long" gives a longer buzz than "Standard".
  if (SavedProgress::GetInt("VibrationValue", 0) == 1) VibrateHandler::Vibrate(200);
}

void GameManager::PauseGame(bool _condition) {
  // Both branches set the time scale to 1; the pause button freezes time with SetTimeScale(0)
  // after this call.
  rr::AudioSystem::SetPaused(_condition);
  rr::Clock::SetScale(1);
  if (_condition) {
    if (gameplayPanel) gameplayPanel->SetActive(false);
    if (pausePanel) pausePanel->SetActive(true);
    if (AdsManager::Instance) {
      AdsManager::Instance->ShowMrecWithFallback();
      AdsManager::Instance->ShowInterstitialWithFallback_WithLoading();
    }
  } else {
    if (pausePanel) pausePanel->SetActive(false);
    if (gameplayPanel) gameplayPanel->SetActive(true);
    // Takes down the rectangle that the pause branch put up.
    if (AdsManager::Instance) AdsManager::Instance->HideMrecWithFallback();
  }
}

void GameManager::SetTimeScale(float _value) { rr::Clock::SetScale(_value); }

// Closing the settings sets the scale to 1 rather than restoring an earlier value.
void GameManager::ShowSettingsPanel(bool condition) { rr::Clock::SetScale(condition ? 0.0f : 1.0f); }

void GameManager::delays() {
  if (loading_Panel) loading_Panel->SetActive(false);
}

// Returns true only when the loading panel has taken the load. leaving_ is set last, so after a
// missing panel or a refused load a later press can try again. `button` is used only in the log
// lines.
bool GameManager::Leave(const std::string& sceneName, const char* button) {
  if (leaving_) {
    rr::Log::Info("GameManager: the scene is already being left; {} ignored", button);
    return false;
  }
  if (!loadingPanel) {
    rr::Log::Warn("GameManager: no loading panel; {} ignored", button);
    return false;
  }
  loadingPanel->Owner().SetActive(true);
  if (!loadingPanel->LoadScene(sceneName)) {
    rr::Log::Info("GameManager: the loading panel did not take the load; {} ignored", button);
    return false;
  }
  leaving_ = true;
  return true;
}

void GameManager::GoToMainMenu() {
  // With a load already accepted, Leave is called just for its log line; returning here leaves the
  // time scale, the ads and the sound alone.
  if (leaving_) {
    Leave("main", "Home");
    return;
  }
  // Set before the load is asked for, so time runs again even when Leave refuses.
  rr::Clock::SetScale(1);
  if (!Leave("main", "Home")) return;
  if (AdsManager::Instance) AdsManager::Instance->ShowInterstitialWithFallback_WithLoading();
  VibratePhone();
  rr::AudioSystem::SetPaused(false);
  firstTime = false;
}

void GameManager::Retry() {
  // The scene being played again: the stunt scene, or free roam's own.
  const std::string& active = rr::World::Current().Scenes().ActiveName();
  // Falls back to "game" when the active scene has no name. This is a copy, so a load that changes
  // the active name cannot alter it.
  const std::string scene = active.empty() ? std::string("game") : active;
  if (leaving_) {
    Leave(scene, "Retry");
    return;
  }
  // Unlike in GoToMainMenu, the sound resumes before Leave, so it comes back even if the load is
  // refused.
  rr::AudioSystem::SetPaused(false);
  rr::Clock::SetScale(1);
  if (!Leave(scene, "Retry")) return;
  if (AdsManager::Instance) AdsManager::Instance->ShowInterstitialWithFallback_WithLoading();
  VibratePhone();
}

void GameManager::OpenCloseDoor() {
  // Flips between closed (0) and open (1): 0 becomes 1, while 1 would become 2 and so wraps to 0.
  busDoors = busDoors + 1 >= 2 ? 0 : busDoors + 1;
  // The truck is created at run time, so the scene cannot hold its player manager.
  PlayerManager* player = playerManager ? playerManager.Get() : PlayerManager::instance.Get();
  const bool open = busDoors == 1;
  rr::Log::Info(open ? "door opening" : "door closing");
  // busDoors has flipped by now, so a press with no player still counts as a turn.
  if (!player) return;
  player->OpenCloseDoor(open);
  if (open) player->onDoorOpenEvent.Invoke();
  else player->onDoorCloseEvent.Invoke();
}

// Asks for one ad until firstTime is set again; the flag drops even without an ad manager, and an
// accepted GoToMainMenu clears it too.
void GameManager::HomeButtonRC_Ad() {
  if (!firstTime) return;
  if (AdsManager::Instance) AdsManager::Instance->ShowInterstitialWithFallback_WithLoading();
  firstTime = false;
}

void GameManager::RestartButtonRC_Ad() {
  if (AdsManager::Instance) AdsManager::Instance->ShowInterstitialWithFallback_WithLoading();
}

void GameManager::LevelCompleteRC_Ad() {
  if (AdsManager::Instance) AdsManager::Instance->ShowInterstitialWithFallback_WithLoading();
}

void GameManager::Reflect(rr::TypeBuilder<GameManager>& t) {
  t.Field("environmentGP", &GameManager::environmentGP)
      .Field("gameplayPanel", &GameManager::gameplayPanel)
      .Field("pausePanel", &GameManager::pausePanel)
      .Field("playerManager", &GameManager::playerManager)
      .Field("loadingPanel", &GameManager::loadingPanel)
      .Field("loading_Panel", &GameManager::loading_Panel)
      .Field("busDoors", &GameManager::busDoors)
      .Field("firstTime", &GameManager::firstTime)
      .Op("AdsCheck", &GameManager::AdsCheck)
      .Op("AdswaitSome", &GameManager::AdswaitSome)
      .Op("delays", &GameManager::delays)
      .Op("playSound", &GameManager::playSound)
      .Op("PauseGame", &GameManager::PauseGame)
      .Op("SetTimeScale", &GameManager::SetTimeScale)
      .Op("ShowSettingsPanel", &GameManager::ShowSettingsPanel)
      .Op("GoToMainMenu", &GameManager::GoToMainMenu)
      .Op("Retry", &GameManager::Retry)
      .Op("OpenCloseDoor", &GameManager::OpenCloseDoor)
      .Op("HomeButtonRC_Ad", &GameManager::HomeButtonRC_Ad)
      .Op("RestartButtonRC_Ad", &GameManager::RestartButtonRC_Ad)
      .Op("LevelCompleteRC_Ad", &GameManager::LevelCompleteRC_Ad)
      .Op("PlayHorn", &GameManager::PlayHorn)
      .Op("ShowInstructions", &GameManager::ShowInstructions)
      .Op("ShowTakeRidePanel", &GameManager::ShowTakeRidePanel)
      .Op("StartRide", &GameManager::StartRide)
      .Op("CancelRide", &GameManager::CancelRide)
      .Op("call_AdsIntersitial", &GameManager::call_AdsIntersitial);
}
