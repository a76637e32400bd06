/*
 * Registers the menu types under their class names in the one shared type registry. Components go
 * in through Add and data assets through AddDataAsset, so each type has to use the call that fits
 * its kind. The function only fills the registry and creates no menu object itself.
 */
#include "menus/RegisterMenusTypes.hpp"

#include "menus/DailyRewardManager.hpp"
#include "menus/DailyReward_Scriptable.hpp"
#include "menus/DialogBoxManager.hpp"
#include "menus/EnableAds.hpp"
#include "menus/GlobalValues.hpp"
#include "menus/InstructionsPopupManager.hpp"
#include "menus/ItemData_Scriptable.hpp"
#include "menus/ItemSelection.hpp"
#include "menus/LevelMedalTable.hpp"
#include "menus/LevelSkip.hpp"
#include "menus/LevelsUiManager.hpp"
#include "menus/MenuManager.hpp"
#include "menus/Onenable.hpp"
#include "menus/OwnCustomization.hpp"
#include "menus/OwnCustomizationLight.hpp"
#include "menus/PanelManager.hpp"
#include "menus/PlayerProfile.hpp"
#include "menus/ControlsPanel.hpp"
#include "menus/Settings.hpp"
#include "menus/SoundPanel.hpp"
#include "menus/StatusManager.hpp"
#include "menus/UserProfileManager.hpp"
#include "menus/UserProfileScriptable.hpp"
#include "menus/WeatherDropdown.hpp"
#include "menus/offpanel.hpp"
#include "platform/engine/core/TypeRegistry.hpp"

// A new menu component needs both its include above and an Add line here. The string is the name
// the type is registered under, so renaming the class alone leaves the registered name unchanged.
void RegisterMenusTypes() {
  [[maybe_unused]] auto& r = rr::TypeRegistry::Instance();
  r.Add<PanelManager>("PanelManager");
  r.Add<LevelsUiManager>("LevelsUiManager");
  // A table of data rather than a component on a scene object, hence the different call; the three
  // Scriptable types below are added the same way.
  r.AddDataAsset<LevelMedalTable>("LevelMedalTable");
  r.Add<LevelSkip>("LevelSkip");
  r.Add<EnableAds>("EnableAds");
  r.Add<StatusManager>("StatusManager");
  r.Add<GlobalValues>("GlobalValues");
  r.Add<InstructionsPopupManager>("InstructionsPopupManager");
  r.Add<DialogBoxManager>("DialogBoxManager");
  r.Add<offpanel>("offpanel");
  r.Add<Onenable>("Onenable");
  r.Add<MenuManager>("MenuManager");
  r.Add<WeatherDropdown>("WeatherDropdown");
  r.AddDataAsset<ItemData_Scriptable>("ItemData_Scriptable");
  r.Add<ItemSelection>("ItemSelection");
  r.AddDataAsset<DailyReward_Scriptable>("DailyReward_Scriptable");
  r.Add<DailyRewardManager>("DailyRewardManager");
  r.Add<Settings>("Settings");
  r.Add<ControlsPanel>("ControlsPanel");
  r.Add<SoundPanel>("SoundPanel");
  r.Add<PlayerProfile>("PlayerProfile");
  r.AddDataAsset<UserProfileScriptable>("UserProfileScriptable");
  r.Add<UserProfileManager>("UserProfileManager");
  // The two swatch panels are registered as concrete types; their shared base SwatchShop gets no
  // entry of its own.
  r.Add<OwnCustomization>("OwnCustomization");
  r.Add<OwnCustomizationLight>("OwnCustomizationLight");
}
