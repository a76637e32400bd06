// The gameplay HUD's controller: the handlers of the in-game buttons (pause, settings, home,
// retry, the bus door, the ad buttons). `instance` is the live component, set when it is
// created: it reads null in a scene that has none, so callers find the component in the scene
// or test the reference before use.
//
// Pausing freezes the game: the pause button calls PauseGame(true) and SetTimeScale(0), so the
// truck and a time-attack clock stop behind the pause panel; Resume calls PauseGame(false),
// which sets the time scale back to 1. Home (GoToMainMenu) and Retry leave the scene once:
// after a load was accepted, or when the loading panel refuses one, a press changes nothing.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/TypeRegistry.hpp"

#include <string>

class PlayerManager;
class LoadingManager;

class GameManager : public rr::Component {
 public:
  static inline rr::Ref<GameManager> instance;
  rr::Ref<rr::SceneObject> environmentGP;
  rr::Ref<rr::SceneObject> gameplayPanel;
  rr::Ref<rr::SceneObject> pausePanel;
  rr::Ref<PlayerManager> playerManager;  // when unset, the live player manager is used
  rr::Ref<LoadingManager> loadingPanel;
  rr::Ref<rr::SceneObject> loading_Panel;
  int busDoors = 0;  // 0 closed, 1 open
  bool firstTime = true;

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;
  void OnQuit() override;

  void AdsCheck();
  void playSound();
  void PauseGame(bool _condition);
  void SetTimeScale(float _value);
  void ShowSettingsPanel(bool condition);
  void GoToMainMenu();
  void Retry();
  void OpenCloseDoor();
  void HomeButtonRC_Ad();
  void RestartButtonRC_Ad();
  void LevelCompleteRC_Ad();
  // Bound by the scene's controls; they do nothing.
  void PlayHorn() {}
  void ShowInstructions(std::string) {}
  void ShowTakeRidePanel() {}
  void StartRide() {}
  void CancelRide() {}
  void call_AdsIntersitial() {}

  static void Reflect(rr::TypeBuilder<GameManager>& t);

 private:
  void AdswaitSome();
  void VibratePhone();
  void delays();
  // Starts the load of `sceneName`; false (logged as ignored) when this scene is already
  // being left or the loading panel refuses the load.
  bool Leave(const std::string& sceneName, const char* button);

  bool leaving_ = false;
};
