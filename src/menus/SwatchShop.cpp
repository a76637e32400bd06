// Mends: the swatch number is checked against every array the purchase touches before any coin
// moves (a short array would otherwise take the coins and unlock nothing); the coins and the
// unlock are written back to back and the UI follows; a price that is not a whole number or is
// negative makes the swatch unbuyable; the coin bar is re-synced after a purchase (the wallet is
// written past it); an applied swatch becomes the look that backbtn puts back (else backing out
// of the next preview would show the truck's first look under an applied swatch).
#include "menus/SwatchShop.hpp"

#include "ads/AdsManager.hpp"
#include "ads/InternetCheck.hpp"
#include "audio/clickManager.hpp"
#include "core/SavedProgress.hpp"
#include "menus/StatusManager.hpp"
#include "platform/engine/core/InputState.hpp"
#include "platform/engine/core/Log.hpp"
#include "platform/engine/core/SceneObject.hpp"

#include <charconv>
#include <string>

namespace {

// Swatch 12 is saved under "UnlockedColor12"; the value 1 means unlocked and any other counts as
// locked.
std::string UnlockKey(int n) { return "UnlockedColor" + std::to_string(n); }

void SetShown(const rr::Ref<rr::SceneObject>& o, bool on) {
  if (o) o->SetActive(on);
}

bool Shown(const rr::Ref<rr::SceneObject>& o) { return o && o->ActiveInHierarchy(); }

template <class T>
bool Holds(const std::vector<T>& list, int n) {
  return n >= 0 && size_t(n) < list.size();
}

}  // namespace

int32_t SwatchShop::Coins() { return SavedProgress::GetInt("totalCash", 0); }

void SwatchShop::SetCoins(int32_t coins) { SavedProgress::SetInt("totalCash", coins); }

bool SwatchShop::ReadPrice(const std::string& text, int32_t& coins) {
  const char* first = text.data();
  const char* last = first + text.size();
  auto [p, ec] = std::from_chars(first, last, coins);
  // from_chars stops at the first character it cannot use, so p == last turns down "1,000" or "500
  // " instead of reading 1 or 500; a number too large for int32 fails through ec.
  return !text.empty() && ec == std::errc() && p == last && coins >= 0;
}

void SwatchShop::PlayClick() {
  if (clickManager* c = clickManager::instance.Get()) c->Click_Sound();
}

int SwatchShop::Truck() const { return itemSelection ? itemSelection->currentItemIndex : 0; }

// Unlock and OpenPanel index these arrays without checks of their own, so an array they newly
// touch has to be tested here too.
bool SwatchShop::Valid(int n) const {
  return Holds(texturePrice, n) && Holds(PriceShow, n) && Holds(lockimg, n) && Holds(GetMaterial, n) && HasLook(n);
}

rr::Material* SwatchShop::MaterialOf(int n) const {
  return Holds(GetMaterial, n) ? GetMaterial[size_t(n)].Get() : nullptr;
}

void SwatchShop::OnStart() {
  ShowSwatches(false);
  // The second pass shows the swatch group of whichever truck is current a second later. The name
  // matches the op registered in ReflectShared, so rename both together.
  Schedule("delya_Some", 1.0f);
}

void SwatchShop::OnEnable() { ShowSwatches(true); }

void SwatchShop::delya_Some() { ShowSwatches(false); }

void SwatchShop::ShowSwatches(bool restoreUnlocks) {
  const int truck = Truck();
  // One group stays visible, the current truck's; an index outside the list hides them all.
  for (size_t i = 0; i < allTexture.size(); ++i) SetShown(allTexture[i], int(i) == truck);
  if (restoreUnlocks)
    for (size_t n = 0; n < texturePrice.size(); ++n) {
      if (SavedProgress::GetInt(UnlockKey(int(n))) != 1) continue;
      // A price of "0" is how an owned swatch is applied again for free: SetTheColor reads 0 coins
      // and goes through the same steps as a purchase.
      texturePrice[n] = "0";
      // The loop runs over the prices alone, so the other two lists may be shorter and are tested
      // one by one.
      if (n < PriceShow.size() && PriceShow[n]) PriceShow[n]->SetText(" ");
      if (n < lockimg.size()) SetShown(lockimg[n], false);
    }
  Remember();
}

void SwatchShop::OpenPanel(int noo) {
  if (!Valid(noo)) {
    rr::Log::Warn("Swatch {} is not in the swatch lists", noo);
    return;
  }
  // Buybtn is the swatch SetOnButnTexture buys or applies, getNo the one a rewarded ad unlocks.
  getNo = Buybtn = noo;
  PlayClick();
  SetShown(pricePanel, true);
  if (getPricetxt && PriceShow[size_t(noo)]) getPricetxt->SetText(PriceShow[size_t(noo)]->text);
  Preview(noo);
  // Blocked while the panel is open; Unlock and backbtn are the two ways out that turn these back
  // on.
  if (btns) btns->interactable = false;
  SetShown(nextBtn, false);
  // Last, because for an owned swatch it replaces the price text set above with "PURCHASED".
  CheckLockOrUnlock();
}

// Entries 0 and 1 of allThreeButton belong to a locked swatch and entry 2 to an unlocked one; a
// shorter list skips the entries it lacks.
void SwatchShop::CheckLockOrUnlock() {
  auto button = [this](size_t i, bool on) {
    if (i < allThreeButton.size()) SetShown(allThreeButton[i], on);
  };
  if (SavedProgress::GetInt(UnlockKey(Buybtn)) == 1) {
    button(0, false);
    button(1, false);
    button(2, true);
    if (getPricetxt) getPricetxt->SetText("PURCHASED");
  } else {
    button(0, true);
    button(1, AdsManager::Instance.Get() != nullptr);  // no ad manager: no ad button
    button(2, false);
  }
}

void SwatchShop::SetOnButnTexture() {
  PlayClick();
  SetTheColor(Buybtn);
}

void SwatchShop::SetTheColor(int noo) {
  PlayClick();
  if (!Valid(noo)) {
    rr::Log::Warn("Swatch {} is not in the swatch lists: nothing bought", noo);
    return;
  }
  getNo = noo;
  int32_t price = 0;
  if (!ReadPrice(texturePrice[size_t(noo)], price)) {
    rr::Log::Warn("Swatch {} has no valid price \"{}\": it cannot be bought", noo, texturePrice[size_t(noo)]);
    return;
  }
  // Holds the price of this purchase, not the wallet.
  totalCoins = price;
  const int32_t coins = Coins();
  // The price is 0 or more, so past this test the subtraction cannot overflow or go below zero:
  // 500 coins and a price of 300 leave 200, and a price of 500 leaves 0.
  if (coins < totalCoins) {
    ShowNoCoin();
    return;
  }
  SetCoins(coins - totalCoins);
  Unlock(noo);
  if (totalCoinstxt) totalCoinstxt->SetText(std::to_string(Coins()));
  // Adding 0 changes no coins, but makes the bar read the new balance and count to it.
  if (StatusManager* bar = StatusManager::instance.Get()) bar->AddCash(0);
  // An owned swatch costs 0, so applying it again plays no coin sounds.
  if (soundPanel && totalCoins > 0) {
    soundPanel->Coinstart();
    soundPanel->CoinUpSound();
  }
}

void SwatchShop::ShowNoCoin() {
  SetShown(NoCoin, true);
  // Without the stop, the earlier timer would hide the renewed notice too soon: a second attempt
  // at 0.6 s keeps it up until 1.6 s.
  if (hideRoutine && IsRoutineRunning(hideRoutine)) StopRoutine(hideRoutine);
  hideRoutine = StartRoutine(HideNoCoinLater());
}

rr::Routine SwatchShop::HideNoCoinLater() {
  co_await rr::Wait(1.0);
  SetShown(NoCoin, false);
  hideRoutine = {};
}

void SwatchShop::SkinRewadAds() {
  AdsManager* ads = AdsManager::Instance.Get();
  // With no ad manager, connectivity checker or network the tap ends here, without FailAd's
  // notice.
  if (!ads || !InternetCheck::Instance || !InternetCheck::NetworkAvailable()) return;
  ads->ShowRewardedWithFallback(AdsManager::RewardSuceeded(this, &SwatchShop::SkinGet),
                                AdsManager::RewardFailed(this, &SwatchShop::FailAd));
}

void SwatchShop::SkinGet() {
  // getNo is read when the reward arrives, not when the ad was asked for, so it is checked here
  // before Unlock uses it. No coins are taken on this path.
  if (!Valid(getNo)) return;
  Unlock(getNo);
}

// The caller must have passed n through Valid.
void SwatchShop::Unlock(int n) {
  // The unlock first, at once after the coins; what the player sees follows.
  SavedProgress::SetInt(UnlockKey(n), 1);
  texturePrice[size_t(n)] = "0";
  SetShown(lockimg[size_t(n)], false);
  if (PriceShow[size_t(n)]) PriceShow[size_t(n)]->SetText(" ");
  ScaleChnage(n);
  Preview(n);
  // After Preview, so that the look remembered is the applied swatch and not the one before it.
  Remember();
  SetShown(pricePanel, false);
  if (btns) btns->interactable = true;
  SetShown(nextBtn, true);
}

void SwatchShop::FailAd() {
  auto notice = [] {
    InternetCheck* net = InternetCheck::Instance.Get();
    if (net && net->adsnotavail) net->adsnotavail->SetActive(true);
    rr::Log::Info("No ad available");
  };
  if (NoticeFirst()) notice();
  if (AdsManager* ads = AdsManager::Instance.Get()) ads->HideMrecWithFallback();
  if (!NoticeFirst()) notice();
}

void SwatchShop::backbtn() {
  PutBack();
  SetShown(pricePanel, false);
  if (btns) btns->interactable = true;
  SetShown(nextBtn, true);
}

// The chosen button grows to 1.1 and the others return to 1; a number outside the list resets them
// all.
void SwatchShop::ScaleChnage(int no) {
  for (size_t i = 0; i < butnScale.size(); ++i)
    if (rr::SceneObject* b = butnScale[i].Get()) {
      const float s = int(i) == no ? 1.1f : 1.0f;
      b->transform.SetLocalScale({s, s, s});
    }
}

void SwatchShop::LateUpdate() {
  if (!rr::Input::Pressed("back")) return;
  // One press either closes the panel or clicks the back button, never both.
  if (Shown(pricePanel)) backbtn();
  else if (backButton && backButton->Owner().ActiveInHierarchy()) backButton->Click();
}
