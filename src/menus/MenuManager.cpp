/*
 * Runs the menu scene: it switches panels, answers the back action, saves the chosen mode and
 * stunt, and requests ads at menu transitions. Panel changes mostly go through SwitchTo, which
 * closes the panel held in currentPanel and records the new one; the settings panel is instead
 * shown directly and does not become current. GoBack decides by which panels are active, not by
 * currentPanel. Choosing stunts leads on to level selection, while free roam shows the loading
 * panel and loads its scene after a delay. Delayed steps are scheduled by the operation names
 * registered in Reflect.
 */
#include "menus/MenuManager.hpp"

#include "ads/AdsManager.hpp"
#include "ads/InternetCheck.hpp"
#include "audio/AudioManager.hpp"
#include "audio/MusicManager.hpp"
#include "core/SavedProgress.hpp"
#include "menus/GlobalValues.hpp"
#include "menus/SwatchShop.hpp"
#include "platform/engine/core/InputState.hpp"
#include "platform/engine/core/Log.hpp"
#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/core/World.hpp"
#include "platform/engine/scene/SceneManager.hpp"
#include "platform/engine/ui/OnScreenKeyboard.hpp"
#include "platform/engine/ui/Text.hpp"
#include "platform/engine/ui/UiEventSystem.hpp"
#include "platform/services/Application.hpp"

namespace {

// Shared by the build check and the load, so the scene tested for is the scene loaded.
constexpr const char* kFreeRoamScene = "gameplay";

bool SceneInBuild(const char* name) { return rr::World::Current().Scenes().IndexOf(name).has_value(); }

// LevelsUiManager builds its progress key from this value, so it must be saved before the level
// buttons are drawn.
void SaveMode(const char* mode) {
  SavedProgress::DeleteKey("modeSelected");
  SavedProgress::SetString("modeSelected", mode);
  SavedProgress::Save();
}

}  // namespace

// A currentPanel that is already set is closed before the main menu takes its place. If that panel
// is the main menu itself, the SwitchTo in OnStart switches it on again.
void MenuManager::OnCreate() {
  instance = this;
  if (mainMenuEnvironmnt) mainMenuEnvironmnt->SetActive(true);
  if (mainMenu_Panel) mainMenu_Panel->SetActive(true);
  if (currentPanel) currentPanel->ClosePanel();
  currentPanel = mainMenuPanel;
  if (AdsManager::Instance) AdsManager::Instance->HideMrecWithFallback();
}

void MenuManager::OnStart() {
  if (mainMenu_Panel) mainMenu_Panel->SetActive(true);
  // The main menu as ShowMainMenuPanel shows it, without its click: nothing was pressed (and
  // the sound players are only made a second after the scene starts).
  SwitchTo(mainMenuPanel);
  if (AudioManager::instance && AudioManager::instance->musicManager)
    AudioManager::instance->musicManager->PlayMainSceneMusic();
  // Runs the `delay` operation, which switches mainMenu_Panel on once more after 1.2 seconds.
  Schedule("delay", 1.2f);
  // The same test as in SelectModeFree: here it greys the choice out up front, there it stops a
  // call that arrives some other way.
  if (freeRoamButton && !SceneInBuild(kFreeRoamScene)) {
    freeRoamButton->interactable = false;
    // An assigned note wins; otherwise a text found under the button itself is overwritten.
    rr::Text* note = freeRoamNote ? freeRoamNote.Get() : freeRoamButton->Owner().GetComponentInChildren<rr::Text>(true);
    if (note) note->text = "Coming soon";
  }
}

void MenuManager::Update() {
  // The loading panel covers the coin bar's back button, so the back action waits for it too.
  if (!rr::Input::Pressed("back")) return;
  // The early returns here and below each leave the press to whatever covers the menu, so one
  // press does not act in two places.
  if (loadingPanel && loadingPanel->Owner().ActiveInHierarchy()) return;
  // An open number pad takes the back key itself (it puts back what was being typed over).
  // The customisation panel over the garage takes the back key itself (SwatchShop).
  for (const SwatchShop* shop : rr::World::Current().FindObjectsOfType<SwatchShop>())
    if (shop->IsActiveAndEnabled()) return;
  // Just the number pad holds the back action; with another keyboard layout open, GoBack still
  // runs.
  if (const rr::OnScreenKeyboard& pad = rr::OnScreenKeyboard::Get();
      pad.IsVisible() && pad.layout == rr::KeyboardLayout::NumberPad)
    return;
  GoBack();
}

// The test matters when a newer MenuManager has already taken `instance` in its OnCreate:
// destroying the older one must not clear it.
void MenuManager::OnDestroy() {
  if (instance == this) instance = nullptr;
}

// An unset panel counts as not active, so GoBack can test panels the scene does not provide.
bool MenuManager::Active(const rr::Ref<PanelManager>& panel) { return panel && panel->Owner().ActiveInHierarchy(); }

// Leaves currentPanel as it is, unlike SwitchTo; callers that also change the current panel follow
// it with SwitchTo or a Show method.
void MenuManager::Hide(const rr::Ref<PanelManager>& panel) {
  if (panel) panel->Owner().SetActive(false);
}

void MenuManager::PlaySound(const char* key) {
  if (AudioManager::instance) AudioManager::instance->PlaySFX(key);
}

// Asking for the panel that is already current does not close it, it just makes sure it is
// switched on. An unset panel still closes the current one and leaves currentPanel empty.
void MenuManager::SwitchTo(const rr::Ref<PanelManager>& panel) {
  if (currentPanel && currentPanel != panel) currentPanel->ClosePanel();
  if (panel) panel->Owner().SetActive(true);
  currentPanel = panel;
}

void MenuManager::ShowMainMenuPanel() {
  SwitchTo(mainMenuPanel);
  PlaySound("ui click2");
}

void MenuManager::ShowVehicleSelectionPanel() {
  SwitchTo(vehicleSelectionPanel);
  // Filled after the switch, so the selection is set up anew each time this panel is opened,
  // including when GoBack returns to it from mode selection.
  if (itemSelection) itemSelection->InitializeData();
  PlaySound("ui click2");
}

void MenuManager::ShowModeSelectionPanel() {
  SwitchTo(modeSelectionPanel);
  // Mode and level selection both stop this sound, so it does not play on once the player has
  // moved past vehicle selection.
  if (AudioManager::instance) AudioManager::instance->StopSFX("engine idle");
  PlaySound("ui click2");
}

void MenuManager::ShowLevelSelectionPanel() {
  SwitchTo(levelSelectionPanel);
  if (AudioManager::instance) AudioManager::instance->StopSFX("engine idle");
  PlaySound("ui click2");
}

void MenuManager::ShowShopPanel() {
  SwitchTo(levelSelectionPanel);
  PlaySound("ui click2");
}

void MenuManager::ShowDailyRewardPanel() {
  SwitchTo(dailyRewardPanel);
  // The panel is switched on first, then its contents are set up.
  if (dailyRewardManager) dailyRewardManager->SetUpRewardPanel();
}

// Goes through SwitchTo and not ShowMainMenuPanel, so closing the reward panel makes no click.
void MenuManager::HideDailyRewardPanel() { SwitchTo(mainMenuPanel); }

void MenuManager::ShowQuitPanel() {
  SwitchTo(quitPanel);
  PlaySound("ui click2");
}

// Opening leaves currentPanel unchanged, so the main menu normally stays current while hidden.
// Closing then finds it current and just switches it back on; had another panel become current,
// SwitchTo would close that one.
void MenuManager::ShowSettingsPanel(bool condition) {
  if (condition) {
    Hide(mainMenuPanel);
    if (settingsPanel) settingsPanel->Owner().SetActive(true);
  } else {
    // Back to the main menu as any other panel change, so nothing stays open under it.
    Hide(settingsPanel);
    SwitchTo(mainMenuPanel);
  }
  PlaySound("ui click2");
}

// True quits the application. False hides the quit panel and returns to the main menu with its
// click.
void MenuManager::OnQuit(bool _condition) {
  if (_condition) {
    rr::Log::Info("Quit from the menu");
    rr::Application::Quit();
    return;
  }
  Hide(quitPanel);
  ShowMainMenuPanel();
}

// The rules are separate tests, not an else chain, and their order makes a press go back one step.
// Level selection is tested last of the three selection panels: it opens mode selection after the
// mode rule has been passed. Tested the other way round, one press could run from levels through
// modes and vehicles to the main menu.
void MenuManager::GoBack() {
  rr::Log::Debug("mainMenuPanel active: {}", Active(mainMenuPanel));
  rr::Log::Debug("settingsPanel active: {}", Active(settingsPanel));
  rr::Log::Debug("profilePanel active: {}", Active(profilePanel));
  rr::Log::Debug("dailyRewardPanel active: {}", Active(dailyRewardPanel));
  // Each rule reads the panels as the rules before it left them.
  if (Active(mainMenuPanel) && !Active(settingsPanel) && !Active(profilePanel) && !Active(dailyRewardPanel))
    ShowQuitPanel();
  // Stands after the quit rule, because the main menu it opens could otherwise bring up the quit
  // panel in the same press.
  if (Active(dailyRewardPanel)) ShowMainMenuPanel();
  // Settings or profile lying over a visible main menu are just hidden, with no panel change and
  // no click.
  if (Active(mainMenuPanel) && Active(settingsPanel)) Hide(settingsPanel);
  if (Active(mainMenuPanel) && Active(profilePanel)) Hide(profilePanel);
  if (Active(vehicleSelectionPanel)) ShowMainMenuPanel();
  if (Active(modeSelectionPanel)) ShowVehicleSelectionPanel();
  if (Active(levelSelectionPanel)) ShowModeSelectionPanel();
  // Reached when settings were opened through ShowSettingsPanel, which hides the main menu, so the
  // rule above did not apply and the menu has to be brought back.
  if (Active(settingsPanel)) {
    Hide(settingsPanel);
    ShowMainMenuPanel();
  }
  // Plays on each call, on top of the click from a Show method and also when no rule applied.
  PlaySound("back btn");
}

void MenuManager::delay() {
  if (mainMenu_Panel) mainMenu_Panel->SetActive(true);
}

void MenuManager::SelectModeFree() {
  // Until the free-roam scene is built the mode cannot be played: nothing is written or shown.
  if (!SceneInBuild(kFreeRoamScene)) {
    rr::Log::Info("Free roam is not in this build (no scene \"{}\")", kFreeRoamScene);
    return;
  }
  // The loading panel goes up at once and the mode is saved now; the load itself follows a second
  // later through the scheduled LoadScene.
  if (loadingPanel) loadingPanel->Owner().SetActive(true);
  SaveMode("open world");
  Schedule("LoadScene", 1.0f);
}

// Prefers the registered LoadingManager and falls back to this menu's own panel. With neither, it
// logs and stays in the menu, where LevelsUiManager would load its scene directly.
void MenuManager::LoadScene() {
  LoadingManager* loading = LoadingManager::instance ? LoadingManager::instance.Get() : loadingPanel.Get();
  if (!loading) {
    rr::Log::Info("No loading panel to load \"{}\"", kFreeRoamScene);
    return;
  }
  loading->LoadScene(kFreeRoamScene);
}

// The mode is saved before the panel opens, because the level buttons are drawn from the saved
// mode as their panel is switched on.
void MenuManager::SelectModeStunt() {
  SaveMode("stunts");
  ShowLevelSelectionPanel();
  PlaySound("ui click2");
}

// The pressed button's object name is what gets saved, so renaming such an object in the scene
// changes the stored value. With nothing selected, the earlier choice is kept.
void MenuManager::SelectStunt() {
  if (rr::SceneObject* pressed = rr::UiEventSystem::SelectedObject())
    SavedProgress::SetString("stuntSelected", pressed->Name());
  else rr::Log::Info("SelectStunt: no button is selected; nothing saved");
  PlaySound("ui click2");
}

// `name` is a key that the application resolves to an address; when the result is empty, nothing
// is opened.
void MenuManager::OpenLink(const char* name) {
  const std::string address = rr::Application::Link(name);
  if (!address.empty()) rr::Application::OpenUrl(address);
}

void MenuManager::RateUs() { OpenLink("storePage"); }

void MenuManager::MoreGame() { OpenLink("developerPage"); }

void MenuManager::PrivacyPolicy() { OpenLink("privacyPolicy"); }

void MenuManager::WatchAdToAddCoins() {
  if (!dialogBoxManager) return;
  // Dereferenced just after the check above, so without a dialog the whole request is dropped.
  DialogBoxManager& dialog = *dialogBoxManager;
  dialog.SetDialogueTitle("Watch Ad?");
  dialog.SetBodyText("Watch Ad To Get 500 Coins");
  // The buttons outlive nothing they call: each tests its target first.
  rr::Ref<MenuManager> self = this;
  // The callbacks capture copies of the references, not the local variables, because they run
  // after this method has returned.
  dialog.SetGreenButton("Watch Ad Now", [self] {
    if (self) self->ShowRewardAd();
  });
  rr::Ref<DialogBoxManager> box = dialogBoxManager;
  dialog.SetRedButton("Later", [box] {
    if (box) box->CloseDialog();
  });
  dialog.ShowDialog();
}

void MenuManager::ShowRewardAd() {
  // The popup object is switched on before it is given its text. The dialog is closed whether or
  // not there is a popup.
  if (instructionsPopupManager) {
    instructionsPopupManager->Owner().SetActive(true);
    instructionsPopupManager->ShowInstructions("No Ad Available Yet");
  }
  if (dialogBoxManager) dialogBoxManager->CloseDialog();
}

// Shared by the transition hooks below. An empty `flag` leaves GlobalValues::HideBanner alone.
// Without an ad manager or a network the return comes first, so HideBanner keeps its old value
// even when a flag was passed.
void MenuManager::TransitionAd(std::optional<bool> flag, bool mrec, bool interstitial) {
  if (!AdsManager::Instance || !InternetCheck::NetworkAvailable()) return;
  if (flag) GlobalValues::HideBanner = *flag;
  if (mrec) AdsManager::Instance->ShowMrecWithFallback();
  if (interstitial) AdsManager::Instance->ShowInterstitialWithFallback_WithLoading();
}

void MenuManager::DailyRewardAdsCollect() {
  TransitionAd(true, true, true);
  // Scheduled even if TransitionAd returned early. With the ad shown, the MREC is taken down again
  // 0.2 seconds after it was requested.
  Schedule("SomeWaitHideBaner", 0.2f);
}

void MenuManager::SettingSaveAds() {
  TransitionAd(true, true, true);
  Schedule("SomeWaitHideBaner", 0.2f);
}

// Schedules no hide, unlike the two hooks above, so the MREC stays up until something else takes
// it down.
void MenuManager::BtnExitAds() { TransitionAd(true, true, true); }

void MenuManager::TruckSelectionAds() { TransitionAd(true, true, true); }

// Avatar, flag and name saves pass false, clearing HideBanner where the other flagged transitions
// set it.
void MenuManager::AvatarSaveAds() { TransitionAd(false, true, true); }

void MenuManager::FlagSaveAds() { TransitionAd(false, true, true); }

void MenuManager::NameSaveAds() { TransitionAd(false, true, true); }

void MenuManager::LevelSelectAds() {
  // Set here and not through the flag, so it takes effect without a network or an ad manager too;
  // the empty flag then leaves it alone.
  GlobalValues::HideBanner = false;
  TransitionAd(std::nullopt, true, true);
}

// Asks for an interstitial without an MREC; the scheduled hide removes one that is still up from
// an earlier screen. The light variant below works the same way.
void MenuManager::TruckCustomizationTyreAds() {
  TransitionAd(true, false, true);
  Schedule("SomeWaitHideBaner", 0.2f);
}

void MenuManager::TruckCustomizationLightAds() {
  TransitionAd(true, false, true);
  Schedule("SomeWaitHideBaner", 0.2f);
}

// Neither shows nor hides an MREC, so one already on screen stays there.
void MenuManager::WhetherSelectAds() { TransitionAd(true, false, true); }

void MenuManager::ModeSelectAds() { TransitionAd(true, false, true); }

// Requests no ad: it just removes a showing MREC after the delay, as MainMenuNextAds does.
void MenuManager::PrivacyPolicyAds() { Schedule("SomeWaitHideBaner", 0.2f); }

void MenuManager::MainMenuNextAds() { Schedule("SomeWaitHideBaner", 0.2f); }

// HideBanner is set even without an ad manager or a network, since this does not go through
// TransitionAd.
void MenuManager::ShowBaner() {
  GlobalValues::HideBanner = true;
  if (AdsManager::Instance) AdsManager::Instance->ShowMrecWithFallback();
}

// Differs from ShowBaner in leaving HideBanner untouched.
void MenuManager::showMrec() {
  if (AdsManager::Instance) AdsManager::Instance->ShowMrecWithFallback();
}

void MenuManager::SomeWaitHideBaner() {
  if (AdsManager::Instance) AdsManager::Instance->HideMrecWithFallback();
}

void MenuManager::DailyRewardAds() {}

// The names "delay", "LoadScene" and "SomeWaitHideBaner" are also used by Schedule calls above, so
// they must change together. The cast on OnQuit spells out the bool signature, which picks one
// function even where the name is overloaded.
void MenuManager::Reflect(rr::TypeBuilder<MenuManager>& t) {
  t.Field("itemSelection", &MenuManager::itemSelection)
      .Field("dailyRewardManager", &MenuManager::dailyRewardManager)
      .Field("dialogBoxManager", &MenuManager::dialogBoxManager)
      .Field("instructionsPopupManager", &MenuManager::instructionsPopupManager)
      .Field("dailyRewardPanel", &MenuManager::dailyRewardPanel)
      .Field("mainMenuPanel", &MenuManager::mainMenuPanel)
      .Field("settingsPanel", &MenuManager::settingsPanel)
      .Field("vehicleSelectionPanel", &MenuManager::vehicleSelectionPanel)
      .Field("modeSelectionPanel", &MenuManager::modeSelectionPanel)
      .Field("levelSelectionPanel", &MenuManager::levelSelectionPanel)
      .Field("loadingPanel", &MenuManager::loadingPanel)
      .Field("quitPanel", &MenuManager::quitPanel)
      .Field("profilePanel", &MenuManager::profilePanel)
      .Field("currentPanel", &MenuManager::currentPanel)
      .Field("mainMenu_Panel", &MenuManager::mainMenu_Panel)
      .Field("mainMenuEnvironmnt", &MenuManager::mainMenuEnvironmnt)
      .Field("freeRoamButton", &MenuManager::freeRoamButton)
      .Field("freeRoamNote", &MenuManager::freeRoamNote)
      .Op("ShowMainMenuPanel", &MenuManager::ShowMainMenuPanel)
      .Op("ShowVehicleSelectionPanel", &MenuManager::ShowVehicleSelectionPanel)
      .Op("ShowModeSelectionPanel", &MenuManager::ShowModeSelectionPanel)
      .Op("ShowLevelSelectionPanel", &MenuManager::ShowLevelSelectionPanel)
      .Op("ShowShopPanel", &MenuManager::ShowShopPanel)
      .Op("ShowDailyRewardPanel", &MenuManager::ShowDailyRewardPanel)
      .Op("HideDailyRewardPanel", &MenuManager::HideDailyRewardPanel)
      .Op("ShowQuitPanel", &MenuManager::ShowQuitPanel)
      .Op("ShowSettingsPanel", &MenuManager::ShowSettingsPanel)
      .Op("OnQuit", static_cast<void (MenuManager::*)(bool)>(&MenuManager::OnQuit))
      .Op("GoBack", &MenuManager::GoBack)
      .Op("delay", &MenuManager::delay)
      .Op("SelectModeFree", &MenuManager::SelectModeFree)
      .Op("LoadScene", &MenuManager::LoadScene)
      .Op("SelectModeStunt", &MenuManager::SelectModeStunt)
      .Op("SelectStunt", &MenuManager::SelectStunt)
      .Op("RateUs", &MenuManager::RateUs)
      .Op("MoreGame", &MenuManager::MoreGame)
      .Op("PrivacyPolicy", &MenuManager::PrivacyPolicy)
      .Op("WatchAdToAddCoins", &MenuManager::WatchAdToAddCoins)
      .Op("ShowRewardAd", &MenuManager::ShowRewardAd)
      .Op("DailyRewardAdsCollect", &MenuManager::DailyRewardAdsCollect)
      .Op("SettingSaveAds", &MenuManager::SettingSaveAds)
      .Op("BtnExitAds", &MenuManager::BtnExitAds)
      .Op("TruckSelectionAds", &MenuManager::TruckSelectionAds)
      .Op("AvatarSaveAds", &MenuManager::AvatarSaveAds)
      .Op("FlagSaveAds", &MenuManager::FlagSaveAds)
      .Op("NameSaveAds", &MenuManager::NameSaveAds)
      .Op("LevelSelectAds", &MenuManager::LevelSelectAds)
      .Op("TruckCustomizationTyreAds", &MenuManager::TruckCustomizationTyreAds)
      .Op("TruckCustomizationLightAds", &MenuManager::TruckCustomizationLightAds)
      .Op("WhetherSelectAds", &MenuManager::WhetherSelectAds)
      .Op("ModeSelectAds", &MenuManager::ModeSelectAds)
      .Op("PrivacyPolicyAds", &MenuManager::PrivacyPolicyAds)
      .Op("MainMenuNextAds", &MenuManager::MainMenuNextAds)
      .Op("ShowBaner", &MenuManager::ShowBaner)
      .Op("showMrec", &MenuManager::showMrec)
      .Op("SomeWaitHideBaner", &MenuManager::SomeWaitHideBaner)
      .Op("DailyRewardAds", &MenuManager::DailyRewardAds);
}
