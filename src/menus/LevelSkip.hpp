// Unlocking the level buttons 2 to 5 with a rewarded ad. Each button's unlock-by-ad control
// calls its RewardLoad operation; a watched ad makes that button clickable at once, swaps its
// lock decorations (0 and 1 hidden, 2 shown where there is one), raises the saved "Level"
// counter and raises the mode's progress to that level (never lowers it). The progress counts
// the open levels in a row, so the next redraw keeps the bought level open, with those before
// it; one step up from the newest would open the level after the newest instead.
//
// The ad facade has no rewarded ads yet: with an ad manager the request ends as a failed ad,
// without one nothing is asked for and nothing unlocks.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/Ref.hpp"
#include "platform/engine/core/TypeRegistry.hpp"

#include <vector>

namespace rr {
class Button;
class SceneObject;
}  // namespace rr

class LevelSkip : public rr::Component {
 public:
  std::vector<rr::Ref<rr::Button>> all_Buttons;  // the level buttons in level order
  rr::Ref<rr::Button> levelBtns;
  std::vector<rr::Ref<rr::SceneObject>> lockimg;
  rr::Ref<rr::Button> levelBtnthrd;
  std::vector<rr::Ref<rr::SceneObject>> lockimgthrd;
  rr::Ref<rr::Button> levelBtnfor;
  std::vector<rr::Ref<rr::SceneObject>> lockimgfor;
  rr::Ref<rr::Button> levelBtnfive;
  std::vector<rr::Ref<rr::SceneObject>> lockimgfive;

  void RewardLoadtwoADS();
  void RewardLoadthreeADS();
  void RewardLoadForADS();
  void RewardLoadFiveADS();

  // What a watched ad gives, per level.
  void RewardUnlockSecond();
  void RewardUnlockThree();
  void RewardUnlockFor();
  void RewardUnlockFive();

  // A failed ad: the MREC goes, the lock state stays.
  void FailAd();
  void hideTheBanner();

  static void Reflect(rr::TypeBuilder<LevelSkip>& t);

 private:
  void RequestUnlock(void (LevelSkip::*unlock)());
  // Level `level` (2..5) and its lock decorations: 0 and 1 hidden, 2 shown when `showThird`.
  void Unlock(int level, const std::vector<rr::Ref<rr::SceneObject>>& decorations, bool showThird);
};
