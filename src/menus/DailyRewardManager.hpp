// The seven-day login reward of the menu. Each day can be claimed once, 24 hours after the
// claim before it; a player who lets a due reward wait more than another 24 hours starts again
// at day 1, and after day 7 the cycle starts over. A claim pays the day's coins through the coin
// bar 0.2 s later. The panel shows the days, the status line and a countdown; the main menu's
// daily button shows "Claim Now!" or the countdown.
//
// Saved: "CurrentDay" (days of this cycle claimed, 0 to 7) and "NextRewardTime" (the local
// time the next day is due, "YYYY-MM-DD HH:MM:SS"; any other text counts as due since
// yesterday). Every "now" is the wall clock's.
//
// Where this differs from the first design, and why:
// - The coins come from the day being claimed (record "CurrentDay"), not from the day the panel
//   was last prepared for: a panel left open past the next due time would pay the old day.
// - A payout still waiting for its 0.2 s when the scene ends or the game quits is paid then.
// - A claim refreshes the status line and the countdown at once. The "+N" label shows the coins
//   actually paid ("+500") for 2 s; a refused claim shows nothing there.
// - A saved due time more than 24 hours ahead (the device clock was set back) is brought back to
//   now + 24 hours at start, so a wrong clock cannot hide the reward for days. The countdown
//   never reads more than 23:59:59 (the claim's own second reads 23:59:59, not 00:00:00).
// - The main menu's countdown is refreshed every second, also while the panel is closed.
// - Only the highlight (child 6) and the particles of the claimable day are on; other days'
//   are turned off.
// - More day buttons than days in the data is reported as an error at start, and only the days
//   that have data are used.
//
// The component lives on an object that stays active while the panel is closed (it hides the
// panel and keeps the main menu's countdown going). The claim button is bound here at start,
// so the scene must not also wire it to ClaimDailyReward.
#pragma once

#include "menus/DailyReward_Scriptable.hpp"
#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/Math.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/scene/AssetRef.hpp"

#include <cstdint>
#include <string>
#include <vector>

class MenuManager;
class InstructionsPopupManager;
namespace rr {
class AudioSource;
class Button;
class Text;
class UiParticleEmitter;
}  // namespace rr

class DailyRewardManager : public rr::Component {
 public:
  static constexpr const char* NEXT_REWARD_TIME_KEY = "NextRewardTime";
  static constexpr const char* CURRENT_DAY_KEY = "CurrentDay";
  static constexpr const char* PLAYERPREF_COIN_KEY = "PlayerCoins";  // unused: the wallet is "totalCash"

  rr::Ref<rr::SceneObject> dailyReward;  // the panel that Offpanel hides
  bool developerMode = false;            // lets AdvanceToNextDay work
  rr::Ref<MenuManager> menuManager;
  rr::AssetRef<DailyReward_Scriptable> dailyReward_Scriptable;
  rr::Ref<InstructionsPopupManager> instructionsPopupManager;
  // One per day, in day order. Children used: 2 the day label, 3 the picture, 5 (its child 0)
  // the details, 6 the highlight of the claimable day.
  std::vector<rr::Ref<rr::SceneObject>> dailyRewardButtons;
  rr::Color defaultColor, availableColor, claimedColor;  // not yet due, claimable now, claimed
  rr::Ref<rr::AudioSource> cliamSound;
  int64_t nextRewardTime = 0;  // local seconds (WallClock)
  rr::Ref<rr::Text> nextRewardTimeText;
  rr::Ref<rr::Text> currentRewardText;
  rr::Ref<rr::Text> nextRewardTimeMainPanelText;
  rr::Ref<rr::Button> claimButton;
  rr::Ref<rr::SceneObject> claimButtonRewardParticle;
  std::string rewardKey;  // the dayId the panel last offered
  float nextRewardTimeUpdateInterval;
  float timer = 0;
  bool canCheckUpdates = false;  // the panel is set up: its countdown refreshes
  std::vector<rr::Ref<rr::UiParticleEmitter>> rewardParticleEmitters;
  rr::Ref<rr::SceneObject> playerProfile;
  rr::Ref<rr::SceneObject> privacyPanl;
  rr::Ref<rr::Text> totalCoinstxt;  // "+N" after a claim
  bool firstTime = false;           // a claim was pressed less than 2 s ago

  DailyRewardManager();

  void OnStart() override;
  void Update() override;
  void OnDestroy() override;
  void OnQuit() override;

  void SetUpRewardPanel();
  void HideRewardPanel();
  // Hides the panel 1.5 s later.
  void ClosePanel();
  void AdvanceToNextDay();
  void ClaimDailyReward();

  // The coins of a day by its dayId; nothing for an unknown one.
  static int Payout(const std::string& dayId);

  static void Reflect(rr::TypeBuilder<DailyRewardManager>& t);

 private:
  void Offpanel();
  void ShowRewardPanel();
  void FalseBool();
  void PayReward();
  void PayPending();
  static void Pay(int coins);
  // Days the cycle has: the day buttons that have a day in the data.
  size_t DayCount() const;
  const DayReward* Day(size_t index) const;
  void WriteStatus();
  void UpdateButtonColors();
  void SetRewardUI();
  void CheckMissedRewardOrRestart();
  void CheckDailyRewardAvailability();
  void UpdateNextRewardTime();
  void UpdateMainMenuRewardText();

  std::vector<int> pending_;  // payouts waiting for their 0.2 s, oldest first
};
