// The garage: the truck catalogue one truck at a time on the platform, with its name and four
// stat bars; buying a truck with coins or with one rewarded ad, and selecting it for play. The
// selected truck's index is saved as "selectedItemIndex", which the gameplay scene reads to pick
// its truck, so the catalogue's order is the gameplay scene's truck order. A truck is owned when
// the store holds a value under its model copy's name.
//
// The main button has three states: buy ("Unlock in- N Coins" or "Not Enough Coins", picture 2),
// select ("Select", picture 0) and play ("Play", picture 1, the truck selected now).
//
// Where this differs from the first design, and why:
// - A shown model stands at its place on the platform raised by 0.5 m, set outright each time it
//   is shown (raising it by 0.5 m on every show made the trucks climb as the player browsed).
// - Whether coins suffice, and the payment, go by the saved "totalCash", not by the coin bar's
//   figure, which lags behind the balance while it counts; so a quick second purchase that the
//   balance no longer covers is refused instead of taking the balance below zero.
// - A saved "selectedItemIndex" or a thumbnail's number outside the catalogue (negative too)
//   reads as truck 0, with a warning.
// - The ad unlock buys the truck that was on show when the ad was asked for, even if the player
//   browsed during the 2 s wait behind `LoadingadBg` (which the scene lays over the panel).
// - The ad button is hidden in the select and play states, and whenever there is no ad manager.
//   The ad facade has no rewarded format yet: with an ad manager the request answers as a failed
//   ad, which shows the "no ad available" notice.
// - Two trucks with one display name, or one model, are a data error when the garage starts:
//   they would share a purchase key.
// - An empty `stringWRTSelectionFor` saves no second key.
// - `Select_BuyItem_vossel` (it reads the price from a label and charges twice) is kept for the
//   customisation panel, but no control of the garage calls it.
#pragma once

#include "menus/ItemDataInfo.hpp"
#include "menus/ItemData_Scriptable.hpp"
#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/Math.hpp"
#include "platform/engine/core/Ref.hpp"
#include "platform/engine/core/SceneEvent.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/presentation/Sprite.hpp"
#include "platform/engine/scene/AssetRef.hpp"
#include "platform/engine/time/Routine.hpp"

#include <cstdint>
#include <string>
#include <vector>

class MenuManager;
namespace rr {
class AudioSource;
class Button;
class Image;
class ParticleSystem;
class Text;
}  // namespace rr

class ItemSelection : public rr::Component {
 public:
  rr::Ref<MenuManager> menuManager;      // the next button leads to its mode selection
  rr::Ref<rr::SceneObject> LoadingadBg;  // over the panel while an ad unlock completes
  rr::Ref<rr::SceneObject> cutomizationPanel;
  rr::Ref<rr::Button> cutomizationNextBtn;  // the garage's next button
  std::vector<int32_t> AllPrice;            // prices by truck, for Select_BuyItem_vossel
  rr::Ref<rr::Text> totalCoinstxt;          // the coin label Select_BuyItem_vossel reads
  int32_t totalCoins = 0;
  bool firstTime = false;  // rewrite totalCoinstxt on the next frame
  rr::AssetRef<ItemData_Scriptable> itemData_scriptable;
  rr::Ref<rr::Text> itemNameText;
  rr::Ref<rr::Text> purchaseItem_WithCoinButtonText;
  rr::Ref<rr::Button> purchaseItem_WithCoinButton;
  rr::Ref<rr::Button> purchaseItem_WithAdButton;
  std::vector<rr::AssetRef<rr::Sprite>> selectBuyBtnSprites;  // 0 select, 1 play, 2 buy
  rr::Ref<rr::Image> speedImageFiller;
  rr::Ref<rr::Text> speedPercentText;
  rr::Ref<rr::Image> gripImageFiller;
  rr::Ref<rr::Text> gripPercentText;
  rr::Ref<rr::Image> nitroImageFiller;
  rr::Ref<rr::Text> nitroPercentText;
  rr::Ref<rr::Image> handlingImageFiller;
  rr::Ref<rr::Text> handlingPercentText;
  std::vector<ItemDataInfo> temp_ItemDataList;  // the catalogue with the live model copies
  std::string stringWRTSelectionFor;            // a second key that also receives the selection
  std::string currentItemName;                  // the shown truck's purchase key
  int32_t currentItemIndex = 0;                 // the truck on show
  int32_t selectedItemIndex = 0;                // the truck selected for play
  bool can_select = false;                      // the shown truck is owned or free
  rr::Ref<rr::ParticleSystem> particles;
  rr::SceneEvent onEnable;
  rr::SceneEvent onDisable;
  rr::Ref<rr::SceneObject> AdsNotAvail;  // the "no ad available" notice
  rr::RoutineId hideRoutine;             // the notice's pending hide
  rr::Ref<rr::AudioSource> NextTruckSound;
  rr::Ref<rr::SceneObject> garagePanel;
  rr::Ref<rr::SceneObject> mainMenu_panel;  // shown 1.1 s after the start
  int32_t remaining = 0;

  void OnStart() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  // The main menu calls this each time the garage opens: binds the main and ad buttons (once)
  // and shows the truck on show.
  void InitializeData();
  void ShowItem();
  void NextItem();
  void PreviousItem();
  // The truck whose number is the name of the UI object selected now (a catalogue thumbnail).
  void SelectItemIndex();
  // The main button: selects an owned or free truck, else buys it when the coins suffice.
  void Select_BuyItem_Coin();
  void PurchaseItem();
  void RewardCarAds();
  // A watched ad: the overlay, then 2 s later the truck is owned.
  void DelayAdsBuy();
  void RewardedADFails();
  void Select_BuyItem_vossel();
  void first_Time(bool value);

  static void Reflect(rr::TypeBuilder<ItemSelection>& t);

 private:
  void UpdateUi();
  void MarkVehicleAsSelected();
  void Select_BuyItem_withAd();
  void customizationNext();
  void ShowMainMenu();
  void Browse(int by);
  // Shows the model of truck `index` alone, at its place raised by 0.5 m.
  void ShowModel(int index);
  void HideModels();
  // The purchase key of truck `index`: its model copy's name (its display name without a model).
  std::string KeyOf(int index) const;
  void Purchase(int index);
  bool Owned(int index) const;
  // `index`, or 0 with a warning when it names no truck.
  int InRange(int index, const char* what) const;
  rr::Routine HideNoticeLater();
  // The working catalogue and the saved selection, once: at the start, or when the main menu
  // opens the garage before it has started.
  void Build();

  std::vector<rr::Vec3> restPositions_;  // each model copy's local place as created
  bool built_ = false;
  bool buttonsBound_ = false;
  int adItemIndex_ = -1;  // the truck an ad unlock is for; -1 when none is under way
};
