/*
 * Turns a press on one of four unlock controls into a rewarded ad request and, once the reward is
 * earned, into an open level. The RewardLoad operations hand their RewardUnlock counterpart to
 * RequestUnlock as a member pointer, and those counterparts differ just in the arguments they give
 * Unlock. Unlock changes the button and its decorations on screen first, then the saved counters
 * that LevelsUiManager reads at its next redraw. The MREC shown with the request is taken down by
 * a scheduled hideTheBanner, whatever the ad answers.
 */
#include "menus/LevelSkip.hpp"

#include "ads/AdsManager.hpp"
#include "core/SaturatingAdd.hpp"
#include "core/SavedProgress.hpp"
#include "menus/GlobalValues.hpp"
#include "menus/LevelsUiManager.hpp"
#include "platform/engine/core/Log.hpp"
#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/ui/Button.hpp"

#include <algorithm>
#include <string>

void LevelSkip::RewardLoadtwoADS() { RequestUnlock(&LevelSkip::RewardUnlockSecond); }
void LevelSkip::RewardLoadthreeADS() { RequestUnlock(&LevelSkip::RewardUnlockThree); }
void LevelSkip::RewardLoadForADS() { RequestUnlock(&LevelSkip::RewardUnlockFor); }
void LevelSkip::RewardLoadFiveADS() { RequestUnlock(&LevelSkip::RewardUnlockFive); }

// The rewarded ad answers later: the unlock on an earned reward, FailAd when an interstitial
// stood in for it; nothing when no ad was ready.
void LevelSkip::RequestUnlock(void (LevelSkip::*unlock)()) {
  GlobalValues::HideBanner = true;
  if (AdsManager::Instance) {
    AdsManager::Instance->ShowMrecWithFallback();
    AdsManager::Instance->ShowRewardedWithFallback({this, unlock}, {this, &LevelSkip::FailAd});
  }
  // The string is the operation name registered in Reflect, so renaming the method means changing
  // both.
  Schedule("hideTheBanner", 0.2f);
}

void LevelSkip::RewardUnlockSecond() { Unlock(2, lockimg, true); }
void LevelSkip::RewardUnlockThree() { Unlock(3, lockimgthrd, true); }
void LevelSkip::RewardUnlockFor() { Unlock(4, lockimgfor, true); }
void LevelSkip::RewardUnlockFive() { Unlock(5, lockimgfive, false); }

void LevelSkip::Unlock(int level, const std::vector<rr::Ref<rr::SceneObject>>& decorations, bool showThird) {
  // Levels count from 1 and the list from 0: level 3 is looked up at position 2.
  const size_t position = static_cast<size_t>(level - 1);
  if (position < all_Buttons.size() && all_Buttons[position]) all_Buttons[position]->SetInteractable(true);
  else rr::Log::Warn("LevelSkip: no level button {} in all_Buttons ({} there)", level, all_Buttons.size());

  const size_t needed = showThird ? 3 : 2;
  if (decorations.size() < needed)
    rr::Log::Warn("LevelSkip: level {} has {} lock decorations of {}; the rest are skipped", level, decorations.size(),
                  needed);
  // Bounded by the list's own size, so a short or empty list is never read past its end.
  for (size_t i = 0; i < std::min<size_t>(2, decorations.size()); ++i)
    if (decorations[i]) decorations[i]->SetActive(false);
  if (showThird && decorations.size() > 2 && decorations[2]) decorations[2]->SetActive(true);

  // The counter moves one step per unlock whichever level was bought, while the progress below
  // depends on the level itself.
  GlobalValues::Level(SaturatingAdd(GlobalValues::Level(), 1));
  // The progress counts the levels open beyond the first: this level open means at least
  // level - 1, whatever was open before.
  const std::string key = LevelsUiManager::ProgressKey();
  rr::Log::Info(key);
  // Unlocking level 4 with 1 saved stores max(1, 3) = 3, which the redraw shows as levels 1 to 4
  // open; with 6 saved it stays 6.
  SavedProgress::SetInt(key, std::max(SavedProgress::GetInt(key, 0), level - 1));
}

void LevelSkip::FailAd() {
  if (AdsManager::Instance) AdsManager::Instance->HideMrecWithFallback();
  rr::Log::Info("LevelSkip: no ad available; nothing unlocked");
}

void LevelSkip::hideTheBanner() {
  if (AdsManager::Instance) AdsManager::Instance->HideMrecWithFallback();
}

void LevelSkip::Reflect(rr::TypeBuilder<LevelSkip>& t) {
  t.Field("all_Buttons", &LevelSkip::all_Buttons)
      .Field("levelBtns", &LevelSkip::levelBtns)
      .Field("lockimg", &LevelSkip::lockimg)
      .Field("levelBtnthrd", &LevelSkip::levelBtnthrd)
      .Field("lockimgthrd", &LevelSkip::lockimgthrd)
      .Field("levelBtnfor", &LevelSkip::levelBtnfor)
      .Field("lockimgfor", &LevelSkip::lockimgfor)
      .Field("levelBtnfive", &LevelSkip::levelBtnfive)
      .Field("lockimgfive", &LevelSkip::lockimgfive)
      .Op("RewardLoadtwoADS", &LevelSkip::RewardLoadtwoADS)
      .Op("RewardLoadthreeADS", &LevelSkip::RewardLoadthreeADS)
      .Op("RewardLoadForADS", &LevelSkip::RewardLoadForADS)
      .Op("RewardLoadFiveADS", &LevelSkip::RewardLoadFiveADS)
      .Op("RewardUnlockSecond", &LevelSkip::RewardUnlockSecond)
      .Op("RewardUnlockThree", &LevelSkip::RewardUnlockThree)
      .Op("RewardUnlockFor", &LevelSkip::RewardUnlockFor)
      .Op("RewardUnlockFive", &LevelSkip::RewardUnlockFive)
      .Op("FailAd", &LevelSkip::FailAd)
      .Op("hideTheBanner", &LevelSkip::hideTheBanner);
}
