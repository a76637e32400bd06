/*
 * Runs the garage from a working copy of the catalogue whose models are spawned once under this
 * object and then switched on and off. Browsing moves currentItemIndex, ShowItem redraws the model
 * and bars, and UpdateUi derives can_select and the button state from the saved store. The main
 * button acts on can_select, so UpdateUi must follow a change of truck or ownership. An ad unlock
 * goes from RewardCarAds through DelayAdsBuy to Select_BuyItem_withAd, or to RewardedADFails, with
 * its truck held in adItemIndex_. Build must come before anything that indexes the list.
 */
#include "menus/ItemSelection.hpp"

#include "ads/AdsManager.hpp"
#include "audio/AudioManager.hpp"
#include "core/SaturatingAdd.hpp"
#include "core/SavedProgress.hpp"
#include "core/TextFormat.hpp"
#include "menus/MenuManager.hpp"
#include "menus/StatusManager.hpp"
#include "platform/engine/audio/AudioSource.hpp"
#include "platform/engine/core/Log.hpp"
#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/core/World.hpp"
#include "platform/engine/presentation/ParticleSystem.hpp"
#include "platform/engine/ui/Button.hpp"
#include "platform/engine/ui/Image.hpp"
#include "platform/engine/ui/Text.hpp"
#include "platform/engine/ui/UiEventSystem.hpp"

#include <charconv>
#include <optional>
#include <string_view>

namespace {

constexpr float kRaise = 0.5f;  // a shown model stands this far above its place
constexpr float kMainMenuDelay = 1.1f;
constexpr float kAdUnlockDelay = 2.0f;
constexpr float kNoticeTime = 2.0f;
constexpr size_t kSelectPicture = 0, kPlayPicture = 1, kBuyPicture = 2;

// Reads the store at each call and keeps no copy; a balance never saved counts as 0.
int32_t Wallet() { return SavedProgress::GetInt("totalCash", 0); }

void PlaySound(const char* key) {
  if (AudioManager::instance) AudioManager::instance->PlaySFX(key);
}

void SetLabel(const rr::Ref<rr::Text>& label, std::string text) {
  if (label) label->SetText(std::move(text));
}

void SetShown(const rr::Ref<rr::SceneObject>& o, bool shown) {
  if (o) o->SetActive(shown);
}

void SetShown(const rr::Ref<rr::Button>& b, bool shown) {
  if (b) b->Owner().SetActive(shown);
}

void SetBar(const rr::Ref<rr::Image>& bar, const rr::Ref<rr::Text>& percent, float stat) {
  if (bar) bar->SetFillAmount(stat);
  // Stats run from 0 to 1, so 0.75 fills three quarters of the bar and reads "75%".
  SetLabel(percent, TextFormat::Format("{0:F0}%", {stat * 100.0}));
}

// A whole number written out alone (spaces around allowed); nothing otherwise.
std::optional<int32_t> WholeNumber(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  int32_t value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // The number must use up the whole text: " 12 " gives 12, while "12a", "+5", an empty text or a
  // value beyond 32 bits gives nothing.
  if (ec != std::errc{} || end != s.data() + s.size() || s.empty()) return std::nullopt;
  return value;
}

}  // namespace

void ItemSelection::OnEnable() { onEnable.Invoke(); }

void ItemSelection::OnDisable() { onDisable.Invoke(); }

void ItemSelection::OnStart() {
  if (cutomizationNextBtn) cutomizationNextBtn->onClick.AddListener(this, &ItemSelection::customizationNext);
  Build();
  Schedule("ShowMainMenu", kMainMenuDelay);
}

void ItemSelection::Build() {
  // InitializeData can get here before OnStart does; without this guard the later call would spawn
  // each model a second time.
  if (built_) return;
  built_ = true;
  temp_ItemDataList.clear();
  restPositions_.clear();
  if (itemData_scriptable) {
    const std::vector<std::string> errors = itemData_scriptable->Check(itemData_scriptable.Path());
    if (!errors.empty()) rr::World::Current().ReportDataErrors(errors);
    for (const ItemDataInfo& record : itemData_scriptable->item) {
      // The entry's itemGObj is to hold the spawned copy instead of the asset, so the rest is
      // copied field by field. The ad cost and the pose stay behind, and a field added to the
      // catalogue reaches the garage only if it is copied here too.
      ItemDataInfo entry;
      entry.itemName = record.itemName;
      entry.itemCoin_Cost = record.itemCoin_Cost;
      entry.speed = record.speed;
      entry.grip = record.grip;
      entry.nitro = record.nitro;
      entry.handling = record.handling;
      rr::Vec3 rest{};
      if (record.itemGObj) {
        if (rr::SceneObject* copy = rr::World::Current().Spawn(record.itemGObj, record.instantiatingPos,
                                                               record.instantiatingRot, &Owner())) {
          // Spawn takes a world pose but ShowModel sets a local position, so the local value is
          // kept, and it is read before any raise is added. A model resting at height 1 is then
          // shown at 1.5 however often the player returns to it.
          rest = copy->transform.LocalPosition();
          copy->SetActive(false);
          entry.itemGObj = rr::Template::FromObject(copy);
        }
      }
      temp_ItemDataList.push_back(std::move(entry));
      // Pushed for each record, with or without a model, so that index i means the same truck in
      // both lists.
      restPositions_.push_back(rest);
    }
  }

  // InRange measures against the list, so this has to follow the loop that fills it. The garage
  // opens on the selected truck.
  selectedItemIndex = currentItemIndex = InRange(SavedProgress::GetInt("selectedItemIndex", 0), "saved truck");
  // InRange lets a saved index through when the catalogue is empty, so the bound is tested again
  // before the list is read.
  if (currentItemIndex < static_cast<int>(temp_ItemDataList.size())) ShowModel(currentItemIndex);
  else rr::Log::Info("item no found at inde: {}", currentItemIndex);
}

int ItemSelection::InRange(int index, const char* what) const {
  const int count = static_cast<int>(temp_ItemDataList.size());
  // With 5 trucks, 4 passes and both 5 and -1 become 0. With no trucks there is nothing to measure
  // against, so a saved 3 stays 3 without a warning.
  if (index >= 0 && (index < count || count == 0)) return index;
  rr::Log::Warn("ItemSelection: {} {} is not in the catalogue of {} trucks; truck 0 is shown", what, index, count);
  return 0;
}

void ItemSelection::ShowMainMenu() { SetShown(mainMenu_panel, true); }

void ItemSelection::InitializeData() {
  Build();
  // The garage can be opened many times; binding again on each opening would let one press run its
  // handler more than once.
  if (!buttonsBound_) {
    if (purchaseItem_WithCoinButton)
      purchaseItem_WithCoinButton->onClick.AddListener(this, &ItemSelection::Select_BuyItem_Coin);
    if (purchaseItem_WithAdButton) purchaseItem_WithAdButton->onClick.AddListener(this, &ItemSelection::RewardCarAds);
    buttonsBound_ = true;
  }
  ShowItem();
}

void ItemSelection::HideModels() {
  for (const ItemDataInfo& entry : temp_ItemDataList)
    if (rr::SceneObject* model = entry.itemGObj.GetObject().Get()) model->SetActive(false);
}

// Callers check the index first, since the list is read here without a bound. The other models are
// hidden before this one is looked up, so a truck without a model leaves the platform empty.
void ItemSelection::ShowModel(int index) {
  HideModels();
  const size_t i = static_cast<size_t>(index);
  if (rr::SceneObject* model = temp_ItemDataList[i].itemGObj.GetObject().Get()) {
    model->SetActive(true);
    model->transform.SetLocalPosition(restPositions_[i] + rr::Vec3{0, kRaise, 0});
  }
}

// Purchases are stored under this text, so renaming a model, or a truck that has none, makes
// earlier purchases of it unfindable.
std::string ItemSelection::KeyOf(int index) const {
  const ItemDataInfo& entry = temp_ItemDataList[static_cast<size_t>(index)];
  if (const rr::SceneObject* model = entry.itemGObj.GetObject().Get()) return model->Name();
  return entry.itemName;
}

// The key's presence alone counts, not its value. A free truck may well have no key; UpdateUi lets
// it through by its cost of 0.
bool ItemSelection::Owned(int index) const { return SavedProgress::HasKey(KeyOf(index)); }

void ItemSelection::ShowItem() {
  // ShowModel hides the others as well; this call matters when the index is outside the list,
  // where no model may stay on show.
  HideModels();
  if (currentItemIndex >= 0 && currentItemIndex < static_cast<int>(temp_ItemDataList.size())) {
    const ItemDataInfo& entry = temp_ItemDataList[static_cast<size_t>(currentItemIndex)];
    ShowModel(currentItemIndex);
    currentItemName = KeyOf(currentItemIndex);
    SetBar(speedImageFiller, speedPercentText, entry.speed);
    SetBar(gripImageFiller, gripPercentText, entry.grip);
    SetBar(nitroImageFiller, nitroPercentText, entry.nitro);
    SetBar(handlingImageFiller, handlingPercentText, entry.handling);
    if (particles) particles->Play();
  } else {
    rr::Log::Info("item no found at inde: {}", currentItemIndex);
  }
  UpdateUi();
}

void ItemSelection::UpdateUi() {
  // With no truck at this index the labels, the button and can_select keep their last values.
  if (temp_ItemDataList.empty() || currentItemIndex < 0 ||
      currentItemIndex >= static_cast<int>(temp_ItemDataList.size()))
    return;
  const ItemDataInfo& entry = temp_ItemDataList[static_cast<size_t>(currentItemIndex)];
  const int32_t wallet = Wallet();
  SetLabel(itemNameText, entry.itemName);

  auto picture = [&](size_t which) {
    // A missing button, a sprite list that is too short or a target graphic that is no image
    // leaves the picture as it was.
    if (!purchaseItem_WithCoinButton || which >= selectBuyBtnSprites.size()) return;
    if (auto* image = dynamic_cast<rr::Image*>(purchaseItem_WithCoinButton->TargetGraphic()))
      image->SetSprite(selectBuyBtnSprites[which]);
  };
  auto clickable = [&](bool on) {
    if (purchaseItem_WithCoinButton) purchaseItem_WithCoinButton->SetInteractable(on);
  };

  // Locked means priced and not yet bought. At a cost of 500, a balance of 400 shows "Not Enough
  // Coins" on a disabled button, while exactly 500 is enough to enable it.
  if (!Owned(currentItemIndex) && entry.itemCoin_Cost != 0) {
    can_select = false;
    const bool covered = wallet >= entry.itemCoin_Cost;
    SetLabel(purchaseItem_WithCoinButtonText,
             covered ? TextFormat::Format("Unlock in- {0} Coins", {entry.itemCoin_Cost}) : "Not Enough Coins");
    picture(kBuyPicture);
    clickable(covered);
    // The ad offer does not look at the balance, so a truck too dear in coins can still be
    // unlocked this way.
    SetShown(purchaseItem_WithAdButton, static_cast<bool>(AdsManager::Instance));
    return;
  }

  can_select = true;
  SetShown(purchaseItem_WithAdButton, false);
  // A truck shown earlier that the coins did not cover may have left the button disabled.
  clickable(true);
  if (currentItemIndex == selectedItemIndex) {
    SetLabel(purchaseItem_WithCoinButtonText, "Play");
    picture(kPlayPicture);
  } else {
    SetLabel(purchaseItem_WithCoinButtonText, "Select");
    picture(kSelectPicture);
  }
}

void ItemSelection::NextItem() { Browse(1); }

void ItemSelection::PreviousItem() { Browse(-1); }

void ItemSelection::Browse(int by) {
  const int count = static_cast<int>(temp_ItemDataList.size());
  // An empty list has to leave here, or the remainder below would divide by zero.
  if (count == 0) return;
  // Wraps in both directions. The C++ remainder keeps the sign, so stepping back from 0 among 5
  // trucks gives -1 % 5 = -1, and adding 5 before the second remainder turns that into 4; stepping
  // on from 4 gives 0.
  currentItemIndex = ((currentItemIndex + by) % count + count) % count;
  rr::Log::Info("currentItemIndex__ {}-- temp_ItemDataList.Count__{}", currentItemIndex, count);
  ShowItem();
  PlaySound("click");
  if (NextTruckSound) NextTruckSound->Play();
}

void ItemSelection::SelectItemIndex() {
  const rr::SceneObject* selected = rr::UiEventSystem::SelectedObject();
  if (!selected) return;
  const std::optional<int32_t> number = WholeNumber(selected->Name());
  // A selected object whose name is no number changes nothing, whereas a number outside the list
  // goes on to InRange and becomes 0.
  if (!number) return;
  currentItemIndex = InRange(*number, "thumbnail");
  ShowItem();
}

void ItemSelection::Select_BuyItem_Coin() {
  if (temp_ItemDataList.empty()) return;
  // UpdateUi set this for the truck on show, so a free or owned truck is selected here and no
  // coins move.
  if (can_select) {
    selectedItemIndex = currentItemIndex;
    MarkVehicleAsSelected();
    PlaySound("truck accelerator sound");
    return;
  }
  const int32_t cost = temp_ItemDataList[static_cast<size_t>(currentItemIndex)].itemCoin_Cost;
  // The balance is read again at the press, because the label may have been drawn before another
  // payment. With 500 coins and two trucks at 300, the first purchase leaves 200 and the second
  // stops here.
  if (Wallet() < cost) return;
  // The status manager takes the coins when there is one; otherwise the balance is written here.
  // The cost is widened to 64 bits before it is negated, so the negation cannot overflow.
  if (StatusManager::instance) StatusManager::instance->DetuctCash(cost);
  else SavedProgress::SetInt("totalCash", SaturatingAdd(Wallet(), -int64_t{cost}));
  // Ownership is saved after the payment. Buying does not change selectedItemIndex, so selecting
  // the new truck takes another press.
  PurchaseItem();
}

void ItemSelection::MarkVehicleAsSelected() {
  // Saves the truck on show, so the caller must already have copied that index to
  // selectedItemIndex, as Select_BuyItem_Coin does.
  SavedProgress::SetInt("selectedItemIndex", currentItemIndex);
  if (!stringWRTSelectionFor.empty()) SavedProgress::SetInt(stringWRTSelectionFor, currentItemIndex);
  PlaySound("truck accelerator sound");
}

// Takes no coins: it only records ownership of the truck on show, so a caller that charges must do
// so itself.
void ItemSelection::PurchaseItem() {
  if (temp_ItemDataList.empty()) return;
  Purchase(currentItemIndex);
}

void ItemSelection::Purchase(int index) {
  if (Owned(index)) return;
  SavedProgress::SetInt(KeyOf(index), 1);
  // Redraws the truck on show, which need not be the one just bought when an ad unlock finishes
  // after browsing.
  UpdateUi();
}

void ItemSelection::RewardCarAds() {
  if (!AdsManager::Instance) return;
  // Set before the request, because the success and failure handlers use it and the player may
  // browse to another truck before either runs.
  adItemIndex_ = currentItemIndex;
  // Both outcomes hide this ad again: a failure at once, a success when the delayed unlock
  // finishes.
  AdsManager::Instance->ShowMrecWithFallback();
  AdsManager::Instance->ShowRewardedWithFallback({this, &ItemSelection::DelayAdsBuy},
                                                 {this, &ItemSelection::RewardedADFails});
}

void ItemSelection::DelayAdsBuy() {
  // If no request has set a target, the truck on show becomes it now, so that browsing during the
  // delay cannot change which truck is unlocked.
  if (adItemIndex_ < 0) adItemIndex_ = currentItemIndex;
  SetShown(LoadingadBg, true);
  Schedule("Select_BuyItem_withAd", kAdUnlockDelay);
}

void ItemSelection::Select_BuyItem_withAd() {
  rr::Log::Info("ads buy");
  PlaySound("truck accelerator sound");
  const int index = adItemIndex_ >= 0 ? adItemIndex_ : currentItemIndex;
  // Cleared once it has been read, so that the next unlock does not inherit this truck.
  adItemIndex_ = -1;
  if (index < static_cast<int>(temp_ItemDataList.size())) Purchase(index);
  // The button belongs to the truck on show. If truck 3 was unlocked after the player moved on to
  // 4, the label and ad button of 4 stay as they are.
  if (index == currentItemIndex) {
    SetLabel(purchaseItem_WithCoinButtonText, "Select");
    SetShown(purchaseItem_WithAdButton, false);
    SetShown(purchaseItem_WithCoinButton, true);
  }
  if (AdsManager::Instance) AdsManager::Instance->HideMrecWithFallback();
  SetShown(LoadingadBg, false);
}

void ItemSelection::RewardedADFails() {
  adItemIndex_ = -1;
  SetShown(LoadingadBg, false);
  if (AdsManager::Instance) AdsManager::Instance->HideMrecWithFallback();
  SetShown(AdsNotAvail, true);
  // A second failure replaces the pending hide, which would otherwise take the new notice away
  // early: failures at 0 s and 1.5 s hide it at 3.5 s, not at 2 s.
  if (hideRoutine && IsRoutineRunning(hideRoutine)) StopRoutine(hideRoutine);
  hideRoutine = StartRoutine(HideNoticeLater());
}

rr::Routine ItemSelection::HideNoticeLater() {
  co_await rr::Wait(kNoticeTime);
  SetShown(AdsNotAvail, false);
}

void ItemSelection::customizationNext() {
  if (menuManager) menuManager->ShowModeSelectionPanel();
}

void ItemSelection::Select_BuyItem_vossel() {
  PlaySound("truck accelerator sound");
  if (can_select) {
    SetShown(garagePanel, false);
    SetShown(cutomizationPanel, true);
    // A free truck that has no key yet gets one here; for an owned truck nothing is written.
    PurchaseItem();
  } else {
    const size_t i = static_cast<size_t>(currentItemIndex);
    const int32_t price = i < AllPrice.size() ? AllPrice[i] : 0;
    // A missing label, or one that is not a plain whole number, counts as 0 coins.
    totalCoins = totalCoinstxt ? WholeNumber(totalCoinstxt->text).value_or(0) : 0;
    if (totalCoins >= price) {
      if (StatusManager::instance) StatusManager::instance->DetuctCash(price);
      remaining = totalCoins - price;
      SetLabel(totalCoinstxt, TextFormat::Digits(remaining));
      SavedProgress::SetInt("totalCash", remaining);
      firstTime = true;
      PurchaseItem();
    }
  }
  if (AdsManager::Instance) AdsManager::Instance->HideMrecWithFallback();
  SetShown(LoadingadBg, false);
}

void ItemSelection::first_Time(bool) { firstTime = true; }

void ItemSelection::Update() {
  // The flag asks for a single rewrite: the next frame writes the current value of remaining and
  // drops the flag, so later frames leave the label alone.
  if (!firstTime) return;
  SetLabel(totalCoinstxt, TextFormat::Digits(remaining));
  firstTime = false;
}

// Schedule names ShowMainMenu and Select_BuyItem_withAd by text, so the method, its Op entry and
// that text have to be renamed together. The working list and the ad target are run-time state and
// are not registered.
void ItemSelection::Reflect(rr::TypeBuilder<ItemSelection>& t) {
  t.Field("menuManager", &ItemSelection::menuManager)
      .Field("LoadingadBg", &ItemSelection::LoadingadBg)
      .Field("cutomizationPanel", &ItemSelection::cutomizationPanel)
      .Field("cutomizationNextBtn", &ItemSelection::cutomizationNextBtn)
      .Field("AllPrice", &ItemSelection::AllPrice)
      .Field("totalCoinstxt", &ItemSelection::totalCoinstxt)
      .Field("totalCoins", &ItemSelection::totalCoins)
      .Field("firstTime", &ItemSelection::firstTime)
      .Field("itemData_scriptable", &ItemSelection::itemData_scriptable)
      .Field("itemNameText", &ItemSelection::itemNameText)
      .Field("purchaseItem_WithCoinButtonText", &ItemSelection::purchaseItem_WithCoinButtonText)
      .Field("purchaseItem_WithCoinButton", &ItemSelection::purchaseItem_WithCoinButton)
      .Field("purchaseItem_WithAdButton", &ItemSelection::purchaseItem_WithAdButton)
      .Field("selectBuyBtnSprites", &ItemSelection::selectBuyBtnSprites)
      .Field("speedImageFiller", &ItemSelection::speedImageFiller)
      .Field("speedPercentText", &ItemSelection::speedPercentText)
      .Field("gripImageFiller", &ItemSelection::gripImageFiller)
      .Field("gripPercentText", &ItemSelection::gripPercentText)
      .Field("nitroImageFiller", &ItemSelection::nitroImageFiller)
      .Field("nitroPercentText", &ItemSelection::nitroPercentText)
      .Field("handlingImageFiller", &ItemSelection::handlingImageFiller)
      .Field("handlingPercentText", &ItemSelection::handlingPercentText)
      .Field("stringWRTSelectionFor", &ItemSelection::stringWRTSelectionFor)
      .Field("currentItemName", &ItemSelection::currentItemName)
      .Field("currentItemIndex", &ItemSelection::currentItemIndex)
      .Field("selectedItemIndex", &ItemSelection::selectedItemIndex)
      .Field("can_select", &ItemSelection::can_select)
      .Field("particles", &ItemSelection::particles)
      .Field("onEnable", &ItemSelection::onEnable)
      .Field("onDisable", &ItemSelection::onDisable)
      .Field("AdsNotAvail", &ItemSelection::AdsNotAvail)
      .Field("NextTruckSound", &ItemSelection::NextTruckSound)
      .Field("garagePanel", &ItemSelection::garagePanel)
      .Field("mainMenu_panel", &ItemSelection::mainMenu_panel)
      .Field("remaining", &ItemSelection::remaining)
      .Op("InitializeData", &ItemSelection::InitializeData)
      .Op("ShowItem", &ItemSelection::ShowItem)
      .Op("NextItem", &ItemSelection::NextItem)
      .Op("PreviousItem", &ItemSelection::PreviousItem)
      .Op("SelectItemIndex", &ItemSelection::SelectItemIndex)
      .Op("Select_BuyItem_Coin", &ItemSelection::Select_BuyItem_Coin)
      .Op("PurchaseItem", &ItemSelection::PurchaseItem)
      .Op("RewardCarAds", &ItemSelection::RewardCarAds)
      .Op("DelayAdsBuy", &ItemSelection::DelayAdsBuy)
      .Op("RewardedADFails", &ItemSelection::RewardedADFails)
      .Op("Select_BuyItem_vossel", &ItemSelection::Select_BuyItem_vossel)
      .Op("first_Time", &ItemSelection::first_Time)
      .Op("Select_BuyItem_withAd", &ItemSelection::Select_BuyItem_withAd)
      .Op("ShowMainMenu", &ItemSelection::ShowMainMenu);
}
