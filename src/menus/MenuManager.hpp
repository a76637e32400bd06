// The controller of the menu scene "main": switches between the menu's panels, walks the back
// button's rules, writes the player's mode choice, starts the gameplay scene through the
// loading panel, opens the game's outside pages and shows the ads of the menu transitions.
//
// One main panel at a time: every panel change closes `currentPanel` first (PanelManager's
// ClosePanel hides its object), so the panel left behind never stays active under the new one
// and the back button finds only the panel on screen. The back action of the input (Escape,
// a controller's Start) does what the coin bar's back button does, except while the loading
// panel covers the menu.
#pragma once

#include "menus/DailyRewardManager.hpp"
#include "menus/DialogBoxManager.hpp"
#include "menus/InstructionsPopupManager.hpp"
#include "menus/ItemSelection.hpp"
#include "menus/PanelManager.hpp"
#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/ui/Button.hpp"
#include "presentation/LoadingManager.hpp"

#include <optional>
#include <string>

namespace rr {
class Text;
}

class MenuManager : public rr::Component {
 public:
  static inline rr::Ref<MenuManager> instance;

  rr::Ref<ItemSelection> itemSelection;            // the garage, prepared each time its panel opens
  rr::Ref<DailyRewardManager> dailyRewardManager;  // set up each time its panel opens
  rr::Ref<DialogBoxManager> dialogBoxManager;
  rr::Ref<InstructionsPopupManager> instructionsPopupManager;
  rr::Ref<PanelManager> dailyRewardPanel;
  rr::Ref<PanelManager> mainMenuPanel;
  rr::Ref<PanelManager> settingsPanel;
  rr::Ref<PanelManager> vehicleSelectionPanel;
  rr::Ref<PanelManager> modeSelectionPanel;
  rr::Ref<PanelManager> levelSelectionPanel;
  rr::Ref<LoadingManager> loadingPanel;
  rr::Ref<PanelManager> quitPanel;
  rr::Ref<PanelManager> profilePanel;
  rr::Ref<PanelManager> currentPanel;
  rr::Ref<rr::SceneObject> mainMenu_Panel;
  rr::Ref<rr::SceneObject> mainMenuEnvironmnt;
  // Optional: the free-roam mode button. While the build has no scene "gameplay" it is shown
  // not interactable, and `freeRoamNote` (its first label when unset) reads "Coming soon".
  rr::Ref<rr::Button> freeRoamButton;
  rr::Ref<rr::Text> freeRoamNote;

  void OnCreate() override;
  void OnStart() override;
  void Update() override;
  void OnDestroy() override;

  // Panels
  void ShowMainMenuPanel();
  void ShowVehicleSelectionPanel();
  void ShowModeSelectionPanel();
  void ShowLevelSelectionPanel();
  // The shop button leads to the level selection (no mode is written on this way).
  void ShowShopPanel();
  void ShowDailyRewardPanel();
  void HideDailyRewardPanel();
  void ShowQuitPanel();
  // true: the settings panel instead of the main menu; false: back to the main menu.
  void ShowSettingsPanel(bool condition);
  // The quit panel's buttons: true ends the program, false returns to the main menu.
  using rr::Component::OnQuit;
  void OnQuit(bool _condition);
  void GoBack();
  // Shows the menu's root canvas again (scheduled at start).
  void delay();

  // Modes and play
  void SelectModeFree();
  void SelectModeStunt();
  void SelectStunt();

  // Outside pages (addresses in config/links.json)
  void RateUs();
  void MoreGame();
  void PrivacyPolicy();

  // The coins-for-an-ad dialog
  void WatchAdToAddCoins();
  void ShowRewardAd();

  // Ads at menu transitions
  void DailyRewardAdsCollect();
  void SettingSaveAds();
  void BtnExitAds();
  void TruckSelectionAds();
  void AvatarSaveAds();
  void FlagSaveAds();
  void NameSaveAds();
  void LevelSelectAds();
  void TruckCustomizationTyreAds();
  void TruckCustomizationLightAds();
  void WhetherSelectAds();
  void ModeSelectAds();
  void PrivacyPolicyAds();
  void MainMenuNextAds();
  void ShowBaner();
  void showMrec();
  void SomeWaitHideBaner();
  void DailyRewardAds();

  static void Reflect(rr::TypeBuilder<MenuManager>& t);

 private:
  // Closes the current panel unless it is `panel`, shows `panel` and makes it current.
  void SwitchTo(const rr::Ref<PanelManager>& panel);
  void LoadScene();
  static bool Active(const rr::Ref<PanelManager>& panel);
  static void Hide(const rr::Ref<PanelManager>& panel);
  static void PlaySound(const char* key);
  static void OpenLink(const char* name);
  // One menu-transition ad: with an ad manager and the network, writes the banner flag (when
  // given) and asks for the MREC and/or the interstitial, in that order.
  static void TransitionAd(std::optional<bool> flag, bool mrec, bool interstitial);
};
