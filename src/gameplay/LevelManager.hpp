// The controller of the gameplay scene: one per scene, reachable through `instance`.
//
// At scene start it reads the menu choices from the saved store (truck, mode, challenge, level
// number), creates the truck and, in stunt mode, the level's content from the asset table
// under "<mode>_level_<n>". The level script inside that content drives the run through this
// manager: objectives panel, level start, completion; the truck's death, the script's fail
// call or the countdown's end show the fail panel. During play it keeps the level clock (a
// countdown with three alerts in "time attack", a rising clock otherwise), counts HUD coins,
// raises the static events through which scene objects report coins and broken props, and
// offers the truck actions that controls and scene events call. The end panels' buttons leave
// through the loading screen. Collaborators that may be absent (audio, ads, connectivity, the
// truck's game component, the minimap) are tested before every use and skipped when missing.
// It is the truck code's level (LevelHost): once the run is complete or failed, the player's
// controls leave the truck alone; boosts, NOS and the spin trick act only on a truck that is
// switched on.
#pragma once

#include "core/GhostRecording.hpp"
#include "gameplay/LevelData.hpp"
#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/Math.hpp"
#include "platform/engine/core/Ref.hpp"
#include "platform/engine/core/Statics.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/scene/Template.hpp"
#include "platform/engine/time/Routine.hpp"
#include "platform/engine/time/Task.hpp"
#include "vehicle/LevelHost.hpp"

#include <string>
#include <vector>

namespace rr {
class SceneObject;
class Text;
class Image;
class Button;
class UiParticleEmitter;
class ParticleSystem;
class AudioSource;
class RigidBody;
class FollowCamera;
class VehicleController;
}  // namespace rr

class AssetManager;
class InstructionsPopupManager;
class TaskUiManager;
class LoadingManager;
class VehiclePlayer;
class GhostTruck;

class LevelManager : public LevelHost {
 public:
  static inline rr::Ref<LevelManager> instance;

  rr::Ref<rr::SceneObject> vehicleCameraObj;
  rr::Ref<AssetManager> assetManager;
  rr::Ref<InstructionsPopupManager> instructionsPopupManager;
  rr::Ref<TaskUiManager> taskUiHandler;
  rr::Ref<rr::UiParticleEmitter> coinParticleEmitter;
  rr::Ref<rr::UiParticleEmitter> screenConfettiForGamplePanel;
  bool use_DefaultMode = false;
  std::string currentMode;
  rr::Ref<rr::SceneObject> stuntModeEnv;
  rr::Ref<rr::SceneObject> freeModeEnv;
  rr::Ref<rr::SceneObject> currentEnvironmentModel;
  bool use_DefaultChallenge = false;
  std::string currentChallenge;
  bool use_DefaultLevel = false;
  int currentLevelIndex = 0;
  std::vector<LevelData> currentLevels;
  LevelData currentLevel;
  int reward = 0;
  int bonus = 0;
  int maxHit = 0;
  float maxTime = 0.0f;
  rr::Ref<rr::SceneObject> coinHolder;
  rr::Ref<rr::Text> coinText;
  int coin = 0;
  rr::Ref<rr::SceneObject> gameplayPanel;
  rr::Ref<LoadingManager> loadingPanel;
  rr::Ref<rr::SceneObject> levelTimerGobj;
  rr::Ref<rr::Image> alertImage;
  rr::Ref<rr::Text> levelTimerText;
  rr::Ref<rr::SceneObject> objectivesPanel;
  rr::Ref<rr::Text> objectivesText;
  rr::Ref<rr::Button> SkipCutscene;
  rr::Ref<rr::SceneObject> loadingPaneldemo;
  rr::Ref<rr::SceneObject> levelCompletePanel;
  rr::Ref<rr::SceneObject> levelFailPanel;
  rr::Ref<rr::Text> levelFailRewardText;
  rr::Ref<rr::Text> levelFailBonusRewardText;
  rr::Ref<rr::Text> levelFailTotalRewardText;
  bool use_DefaultPlayers = false;
  int currentPlayerIndex = 0;
  std::vector<rr::Template> playerVehicle;
  rr::Ref<rr::SceneObject> currentPlayer;
  rr::Ref<rr::FollowCamera> vehicleCamera;
  rr::Ref<rr::RigidBody> currentRb;
  rr::Ref<VehiclePlayer> vehiclePlayer;
  rr::Ref<rr::VehicleController> truckController;
  rr::Vec3 cityPos4VehicleSpawn{};
  rr::Vec3 parkingPos4VehicleSpawn{};
  rr::Vec3 stuntPos4VehicleSpawn{};
  float timer = 0.0f;
  float boostRotationTimer = 0.0f;
  float boostRotationTimerDelay = 0.0f;
  bool is_failed = false;
  bool is_completed = false;
  bool alertUnder10Played = false;
  bool alertUnder20Played = false;
  bool alertUnder30Played = false;
  bool can_startLevelTimer = false;
  static inline rr::StaticEvent<> OnCollectItem;
  static inline rr::StaticEvent<> OnCollectCoin;
  static inline rr::StaticEvent<> OnBreakItem;
  static inline rr::StaticEvent<> OnObjectiveHides;
  rr::Ref<rr::SceneObject> getPos;
  rr::Ref<rr::RigidBody> TruckRb;
  bool checkToplay = false;
  rr::Ref<rr::SceneObject> dustPartical;
  rr::Ref<rr::ParticleSystem> ParticalDustsystem;
  rr::Ref<rr::ParticleSystem> ParticalRockssystem;
  rr::Ref<rr::RigidBody> rbTruck;
  bool dragbool = false;
  rr::Ref<rr::AudioSource> CoinsCount;
  rr::Ref<rr::Text> coinTxt;
  rr::Ref<rr::Text> timeTxt;
  rr::Ref<rr::Text> totalTxt;
  rr::Ref<rr::SceneObject> completePanel_Btn;
  // The coins the win actually pays (reward + bonus), counted up after the score counters.
  rr::Ref<rr::Text> coinsPaidTxt;
  // The fail panel's line saying why the run failed.
  rr::Ref<rr::Text> levelFailReasonText;
  // The complete panel's run time, best time and the mark shown when the run set a new best.
  rr::Ref<rr::Text> runTimeTxt;
  rr::Ref<rr::Text> bestTimeTxt;
  rr::Ref<rr::SceneObject> newBestMark;
  // The HUD's run clock (m:ss.cc from the start of driving), shown outside "time attack",
  // whose countdown is its clock; beside the level clock when that shows.
  rr::Ref<rr::SceneObject> runClock;
  rr::Ref<rr::Text> runClockText;
  LevelFailReason failReason = LevelFailReason::Unknown;
  bool firstTimefale = true;
  rr::RoutineId resetRoutine;
  bool firstTimes = true;
  bool firstTimey = true;
  // The truck reset's half second of real time, made once and awaited again on every reset.
  rr::detail::WaitAwaiter wait = rr::WaitRealtime(0.5);

  LevelManager();

  void OnCreate() override;
  void OnStart() override;
  void Update() override;
  void OnDestroy() override;

  // --- Called by the level script, the clock and the truck ---
  void ShowObjectivesPanel(std::string _string);
  void HideObjectivesPanel();
  void StartLevel();
  void ShowLevelCompletePanel();
  void OnLevelCompleted();
  // Once per run: later calls do nothing.
  void ShowLevelFailPanel();
  // The same, with the reason the fail panel gives (the first reason of the run counts).
  void FailLevel(LevelFailReason why) override;
  void AddCoin(int _int);

  // --- End panels ---
  void NextLevel();
  void RestartLevel();
  void QuitLevel();

  // --- Truck actions ---
  void ResetVehicle();
  void BoostVehicle(float force) override;
  void Nos() override;
  void Rotate360Vehicle(float force) override;
  void SetVehicleParked();
  void EnemyOn();

  // --- Scene events ---
  void CollectCoin();
  void BreakItem();
  void PlayParticleEffects(float rate);
  void hideBanner();
  void loadComplete();
  void SetEmissionRockRate(float rate);
  void SetEmissionRate(float rate);

  // --- Accessors ---
  rr::Ref<rr::ParticleSystem> GetDustParticalSystem() const { return ParticalDustsystem; }
  rr::Ref<rr::ParticleSystem> GetRockParticalSystem() const { return ParticalRockssystem; }
  rr::Ref<rr::SceneObject> Dustpartical() const { return dustPartical; }
  bool CheckToPlay() const { return checkToplay; }
  void CheckToPlay(bool value) { checkToplay = value; }
  rr::Ref<rr::SceneObject> VehicleCameraObj() const { return vehicleCameraObj; }
  int Reward() const { return reward; }
  void Reward(int v) { reward = v; }
  int Bonus() const { return bonus; }
  void Bonus(int v) { bonus = v; }
  int MaxHit() const { return maxHit; }
  void MaxHit(int v) { maxHit = v; }
  float MaxTime() const { return maxTime; }
  void MaxTime(float v) { maxTime = v; }
  // The seconds driven since StartLevel; it stops when the run is complete or failed.
  float RunTime() const { return runTime_; }
  // The ghost of the best run driving beside the truck, while there is one.
  rr::Ref<GhostTruck> Ghost() const { return ghost_; }

  // --- What the truck code asks of its level ---
  rr::Ref<rr::UiParticleEmitter> HudCoinEmitter() const override { return coinParticleEmitter; }
  rr::Ref<rr::FollowCamera> TruckCamera() const override { return vehicleCamera; }
  rr::Ref<rr::SceneObject> Truck() const override { return currentPlayer; }
  rr::Ref<VehiclePlayer> TruckPlayer() const override { return vehiclePlayer; }
  bool PlayerControlsOn() const override { return !controlsOff_; }

  static void Reflect(rr::TypeBuilder<LevelManager>& t);

 private:
  void Preload();
  void CheckTime();
  rr::Routine CoinCountRoutine(int amount);
  rr::Routine LevelCompleteRoutine();
  rr::Routine ResetVehicleRoutine();
  rr::Routine ParkRoutine();
  // Not tied to the manager's life: after its wait it tests the manager first.
  static rr::Task Rotate360Task(rr::Ref<LevelManager> self, float force);
  // Through the loading panel, or straight to the scene manager when the scene has none.
  // False when the load was refused (the panel is already loading, or no such scene).
  bool LoadThroughLoadingScreen(const std::string& sceneName);
  // The mode's progress key, "<mode>_LevelNo".
  std::string ProgressKey() const;
  // The follow camera's object: the camera's own, else vehicleCameraObj.
  rr::SceneObject* FollowCameraObject() const;
  // The truck's body: the one taken at level start, else the one taken at creation.
  rr::RigidBody* TruckBody() const;
  // The truck is there and switched on, and the player still has it.
  bool TruckTakesControls() const;
  // The end of the run for the player's controls (complete or failed).
  void TruckControlsOff();
  // At completion: logs the run's time, keeps it as the level's best when lower and fills
  // the complete panel's time lines. Once per run, and only for a run that was started.
  void RecordRunTime();
  // The truck's pose, for its ghost.
  GhostPose TruckPose() const;
  // At level start: the ghost of the level's best run, unless the player switched ghosts off.
  void StartGhost(const std::string& bestKey);
  void ShowRunClock();

  rr::RoutineId coinCountRoutine_;
  rr::RoutineId completeRoutine_;
  bool failPanelShown_ = false;
  bool controlsOff_ = false;
  float runTime_ = 0.0f;
  bool runClockOn_ = false;
  bool runStarted_ = false;
  bool runTimeRecorded_ = false;
  GhostRecorder ghostRecorder_;
  rr::Ref<GhostTruck> ghost_;
  bool nextLevelTaken_ = false;  // NextLevel's load was accepted: a second click does nothing
};
