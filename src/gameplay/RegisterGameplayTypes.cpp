/*
 * Ties the gameplay classes to the text names under which the shared type registry knows them. One
 * function holds the whole list: components go in through Add and data assets through
 * AddDataAsset. Each string equals its C++ class name, so renaming a class without its string
 * breaks that match.
 */
#include "gameplay/RegisterGameplayTypes.hpp"

#include "gameplay/AssetDataScriptable.hpp"
#include "gameplay/AssetManager.hpp"
#include "gameplay/Autopilot.hpp"
#include "gameplay/CoinPickManager.hpp"
#include "gameplay/CoinsRotation.hpp"
#include "gameplay/CutsceneManager.hpp"
#include "gameplay/GameManager.hpp"
#include "gameplay/GhostTruck.hpp"
#include "gameplay/HealthUp.hpp"
#include "gameplay/HudManager.hpp"
#include "gameplay/Level.hpp"
#include "gameplay/LevelData_Scriptable.hpp"
#include "gameplay/LevelManager.hpp"
#include "gameplay/Level_1.hpp"
#include "gameplay/Level_2.hpp"
#include "gameplay/Level_3.hpp"
#include "gameplay/Level_4.hpp"
#include "gameplay/Level_5.hpp"
#include "gameplay/Level_6.hpp"
#include "gameplay/Pick_DropLocationManager.hpp"
#include "gameplay/Player.hpp"
#include "gameplay/PlayerManager.hpp"
#include "gameplay/TaskManager.hpp"
#include "gameplay/TaskUiManager.hpp"
#include "gameplay/TimeManager.hpp"
#include "gameplay/WeatherFollow.hpp"
#include "gameplay/TriggerDM.hpp"
#include "gameplay/TriggerManager.hpp"

// A new gameplay component needs both its include above and a line here.
void RegisterGameplayTypes() {
  auto& r = rr::TypeRegistry::Instance();
  // This and LevelData_Scriptable are the two entries added as data assets; the others are
  // components.
  r.AddDataAsset<AssetDataScriptable>("AssetDataScriptable");
  r.Add<AssetManager>("AssetManager");
  r.AddDataAsset<LevelData_Scriptable>("LevelData_Scriptable");
  r.Add<TaskUiManager>("TaskUiManager");
  r.Add<TaskManager>("TaskManager");
  r.Add<LevelManager>("LevelManager");
  r.Add<Level>("Level");
  r.Add<Level_1>("Level_1");
  // OpponentLevel has no entry of its own: Level_2 to Level_6 name it as their base in their
  // Reflect methods.
  r.Add<Level_2>("Level_2");
  r.Add<Level_3>("Level_3");
  r.Add<Level_4>("Level_4");
  r.Add<Level_5>("Level_5");
  r.Add<Level_6>("Level_6");
  r.Add<CutsceneManager>("CutsceneManager");
  r.Add<Autopilot>("Autopilot");
  r.Add<TriggerManager>("TriggerManager");
  r.Add<CoinPickManager>("CoinPickManager");
  r.Add<CoinsRotation>("CoinsRotation");
  r.Add<TriggerDM>("TriggerDM");
  r.Add<HealthUp>("HealthUp");
  r.Add<Pick_DropLocationManager>("Pick_DropLocationManager");
  r.Add<PlayerManager>("PlayerManager");
  r.Add<Player>("Player");
  r.Add<GameManager>("GameManager");
  r.Add<TimeManager>("TimeManager");
  r.Add<WeatherFollow>("WeatherFollow");
  r.Add<HudManager>("HudManager");
  r.Add<GhostTruck>("GhostTruck");
}
