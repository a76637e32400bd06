/*
 * Runs the login reward from two values: CurrentDay, read from the saved progress whenever it is
 * needed, and the due time, held in nextRewardTime and saved as text. OnStart loads and corrects
 * both, fills the day tiles, then opens or hides the panel. A claim moves both values forward,
 * saves them and queues the coins, which a scheduled call pays a moment later. The label and tile
 * methods work everything out again from these two values, so they have to run after a change to
 * either. Update keeps the countdown labels current.
 */
#include "menus/DailyRewardManager.hpp"

#include "ads/AdsManager.hpp"
#include "core/SaturatingAdd.hpp"
#include "core/SavedProgress.hpp"
#include "core/TextFormat.hpp"
#include "menus/InstructionsPopupManager.hpp"
#include "menus/MenuManager.hpp"
#include "menus/StatusManager.hpp"
#include "platform/engine/audio/AudioSource.hpp"
#include "platform/engine/core/Log.hpp"
#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/time/Clock.hpp"
#include "platform/engine/time/WallClock.hpp"
#include "platform/engine/ui/Button.hpp"
#include "platform/engine/ui/Image.hpp"
#include "platform/engine/ui/Text.hpp"
#include "platform/engine/ui/UiParticleEmitter.hpp"

#include <algorithm>
#include <optional>

namespace {

// In seconds, like the wall clock's values. It is both the wait after a claim and the extra time a
// due reward may wait before the cycle restarts.
constexpr int64_t kDay = 86400;
constexpr float kPayoutDelay = 0.2f;
constexpr float kCoinLabelTime = 2.0f;
constexpr float kCloseDelay = 1.5f;

int64_t Now() { return rr::WallClock::Now(); }

// Accepts a null parent and an index past the end, so lookups can be nested, as in
// Child(Child(tile, 5), 0), and checked once at the end.
rr::SceneObject* Child(const rr::SceneObject* parent, size_t index) {
  if (!parent) return nullptr;
  const auto& children = parent->transform.Children();
  return index < children.size() ? children[index] : nullptr;
}

// The label of a tile part: on the object itself or under it.
rr::Text* LabelOf(const rr::SceneObject* o) {
  if (!o) return nullptr;
  if (rr::Text* text = o->GetComponent<rr::Text>()) return text;
  return o->GetComponentInChildren<rr::Text>(true);
}

void SetLabel(const rr::Ref<rr::Text>& label, const std::string& text) {
  if (label) label->text = text;
}

// Hours, minutes and seconds of a time to wait. The due time is never more than a day ahead,
// so the countdown stops at 23:59:59: the claim's own second (exactly a day) reads that too.
std::string Countdown(int64_t remaining) {
  const int64_t shown = std::clamp<int64_t>(remaining, 0, kDay - 1);
  // For example 3725 s: 3725 / 3600 = 1, 3725 / 60 = 62 and 62 % 60 = 2, 3725 % 60 = 5, shown as
  // 01:02:05.
  return TextFormat::Format("{0:D2}:{1:D2}:{2:D2}", {shown / 3600, shown / 60 % 60, shown % 60});
}

// The saved due time, when there is one in the one form the game writes.
std::optional<int64_t> SavedDueTime() {
  // A missing key and unreadable text both give an empty result, so callers have one case to
  // handle.
  if (!SavedProgress::HasKey(DailyRewardManager::NEXT_REWARD_TIME_KEY)) return std::nullopt;
  return rr::WallClock::Parse(SavedProgress::GetString(DailyRewardManager::NEXT_REWARD_TIME_KEY));
}

// Sets the text only. The claim and the restart change CurrentDay as well and then call
// SavedProgress::Save once for both.
void SaveDueTime(int64_t localSeconds) {
  SavedProgress::SetString(DailyRewardManager::NEXT_REWARD_TIME_KEY, rr::WallClock::Format(localSeconds));
}

}  // namespace

DailyRewardManager::DailyRewardManager() : nextRewardTimeUpdateInterval(1) {}

// Compares the id as exact text, so "01" would pay nothing. The rewardDetails text in the day data
// is separate from these amounts, so changing one means changing the other.
int DailyRewardManager::Payout(const std::string& dayId) {
  if (dayId == "1") return 500;
  if (dayId == "2") return 700;
  if (dayId == "3") return 800;
  if (dayId == "4") return 1000;
  if (dayId == "5") return 1200;
  if (dayId == "6") return 1500;
  if (dayId == "7") return 1500;
  return 0;
}

// The smaller of the two lists, so an index below it has both a tile and data: 7 buttons with 5
// days give 5. Without day data it is 0 and every claim is refused.
size_t DailyRewardManager::DayCount() const {
  const size_t days = dailyReward_Scriptable ? dailyReward_Scriptable->dailyRewards.size() : 0;
  return std::min(dailyRewardButtons.size(), days);
}

// Checks the index against the data only, not the buttons. The pointer leads into the asset's
// list, so don't keep it across a change to that list.
const DayReward* DailyRewardManager::Day(size_t index) const {
  if (!dailyReward_Scriptable || index >= dailyReward_Scriptable->dailyRewards.size()) return nullptr;
  return &dailyReward_Scriptable->dailyRewards[index];
}

// The order matters: nextRewardTime comes first because the later steps compare against it, and
// the restart check comes before the tiles are drawn because it may set CurrentDay back to 0.
void DailyRewardManager::OnStart() {
  const size_t days = dailyReward_Scriptable ? dailyReward_Scriptable->dailyRewards.size() : 0;
  if (dailyRewardButtons.size() > days)
    rr::Log::Error("DailyRewardManager: {} day buttons but {} days in {}; the buttons past day {} are not used",
                   dailyRewardButtons.size(), days,
                   dailyReward_Scriptable ? dailyReward_Scriptable.Path() : std::string("no day data"), days);

  const int64_t now = Now();
  // Absent or unreadable: due since yesterday.
  nextRewardTime = SavedDueTime().value_or(now - kDay);
  // More than a day ahead only happens when the clock was set back: wait one day at most.
  if (nextRewardTime > now + kDay) {
    nextRewardTime = now + kDay;
    // Saved as well as kept in memory, because CheckDailyRewardAvailability reads the saved text
    // again.
    SaveDueTime(nextRewardTime);
    SavedProgress::Save();
  }
  CheckMissedRewardOrRestart();
  SetRewardUI();
  CheckDailyRewardAvailability();
  if (claimButton) claimButton->onClick.AddListener(this, &DailyRewardManager::ClaimDailyReward);
}

// Called from OnStart only, so a finished cycle stays at its last count, with its tiles shown as
// claimed, until the component starts again.
void DailyRewardManager::CheckMissedRewardOrRestart() {
  int day = SavedProgress::GetInt(CURRENT_DAY_KEY, 0);
  const int64_t now = Now();
  // With a reward due Tuesday 10:00, a start up to and including Wednesday 10:00 keeps the cycle;
  // one second later it restarts.
  if (now > nextRewardTime + kDay) {
    rr::Log::Info("Missed consecutive days. Restarting from day 1.");
    SavedProgress::SetInt(CURRENT_DAY_KEY, 0);
    SaveDueTime(now);
    SavedProgress::Save();
    day = 0;  // the due time in memory stays in the past: day 1 is due at once
  }
  // CurrentDay counts claimed days, so it equals DayCount() once the last day is claimed. A
  // negative or too large saved value is reset here too.
  if (day < 0 || static_cast<size_t>(day) >= DayCount()) {
    rr::Log::Info("All rewards claimed. Restarting from day 1.");
    SavedProgress::SetInt(CURRENT_DAY_KEY, 0);
    SavedProgress::Save();
  }
}

void DailyRewardManager::SetRewardUI() {
  for (size_t i = 0; i < dailyRewardButtons.size(); ++i) {
    const rr::SceneObject* tile = dailyRewardButtons[i].Get();
    const DayReward* day = Day(i);
    // Skips an empty tile reference and a tile past the end of the data; the other tiles are still
    // filled.
    if (!tile || !day) continue;
    if (rr::Text* label = LabelOf(Child(tile, 2))) label->text = "Day " + day->dayId;
    if (rr::SceneObject* picture = Child(tile, 3))
      if (auto* image = picture->GetComponent<rr::Image>()) image->SetSprite(day->dayImage);
    if (rr::Text* details = LabelOf(Child(Child(tile, 5), 0))) details->text = day->rewardDetails;
  }
  UpdateButtonColors();
}

void DailyRewardManager::CheckDailyRewardAvailability() {
  const int64_t now = Now();
  if (now >= nextRewardTime) {
    // After a restart the saved time is newer than the one in memory, so the saved one is checked
    // too before the panel opens. With no readable saved time the panel opens as well.
    const std::optional<int64_t> saved = SavedDueTime();
    if (!saved || now >= *saved) ShowRewardPanel();
    if (playerProfile) playerProfile->SetActive(true);
    if (privacyPanl) privacyPanl->SetActive(true);
    if (AdsManager::Instance) AdsManager::Instance->ShowMrecWithFallback();
  } else {
    HideRewardPanel();
  }
  UpdateButtonColors();
  UpdateMainMenuRewardText();
}

void DailyRewardManager::ShowRewardPanel() {
  if (menuManager) menuManager->ShowDailyRewardPanel();
  // The main menu sets the panel up as it opens it, when it knows this controller.
  if (!menuManager || menuManager->dailyRewardManager != this) SetUpRewardPanel();
}

void DailyRewardManager::SetUpRewardPanel() {
  canCheckUpdates = true;
  const int day = SavedProgress::GetInt(CURRENT_DAY_KEY, 0);
  // CurrentDay is also the index of the next day to claim. The range check comes before Day() is
  // used, which would return null past the data. WriteStatus and ClaimDailyReward test the same
  // condition, so keep the three alike.
  if (day >= 0 && static_cast<size_t>(day) < DayCount() && Now() >= nextRewardTime) {
    rewardKey = Day(static_cast<size_t>(day))->dayId;
    UpdateButtonColors();
  }
  WriteStatus();
  UpdateNextRewardTime();
  // Needed after UpdateNextRewardTime, which leaves the main menu's label alone once the reward is
  // due.
  UpdateMainMenuRewardText();
}

void DailyRewardManager::WriteStatus() {
  const int day = SavedProgress::GetInt(CURRENT_DAY_KEY, 0);
  if (day >= 0 && static_cast<size_t>(day) < DayCount() && Now() >= nextRewardTime)
    SetLabel(currentRewardText, TextFormat::Format("Reward is available for Day {0}.", {day + 1}));
  else SetLabel(currentRewardText, "Reward is not yet available.");
}

void DailyRewardManager::HideRewardPanel() {
  canCheckUpdates = false;
  if (menuManager) menuManager->HideDailyRewardPanel();
}

// Ends in Offpanel, which switches the panel object off directly. Unlike HideRewardPanel, it
// neither goes through the menu manager nor clears canCheckUpdates.
void DailyRewardManager::ClosePanel() { Schedule("Offpanel", kCloseDelay); }

void DailyRewardManager::Offpanel() {
  if (dailyReward) dailyReward->SetActive(false);
}

// Moves only the due time to now. CurrentDay stays as it is, since a claim is what advances it.
void DailyRewardManager::AdvanceToNextDay() {
  if (!developerMode) return;
  nextRewardTime = Now();
  SaveDueTime(nextRewardTime);
  CheckDailyRewardAvailability();
  rr::Log::Info("Reward time advanced for testing.");
}

void DailyRewardManager::ClaimDailyReward() {
  firstTime = true;
  // A second press within the 2 s restarts the wait, so the earlier call cannot clear the newer
  // label too soon.
  CancelScheduled("FalseBool");
  Schedule("FalseBool", kCoinLabelTime);

  const int day = SavedProgress::GetInt(CURRENT_DAY_KEY, 0);
  const int64_t now = Now();
  // The click listener leads here whatever the tiles show, so the claim checks the day and the
  // time itself.
  if (day < 0 || static_cast<size_t>(day) >= DayCount() || now < nextRewardTime) {
    SetLabel(totalCoinstxt, "");
    if (instructionsPopupManager) {
      instructionsPopupManager->Owner().SetActive(true);
      instructionsPopupManager->ShowInstructions("Reward is not yet available.");
      // One hand-back to the main menu, after the message of the latest press.
      CancelScheduled("HideRewardPanel");
      Schedule("HideRewardPanel", instructionsPopupManager->GetInstructionTime());
    }
    return;
  }

  if (cliamSound) cliamSound->Play();
  // The day being claimed pays, whatever day the panel was last prepared for.
  const int coins = Payout(Day(static_cast<size_t>(day))->dayId);
  // Each claim adds one amount and schedules one PayReward, which takes the oldest, so calls and
  // amounts stay paired.
  pending_.push_back(coins);
  Schedule("PayReward", kPayoutDelay);
  SetLabel(totalCoinstxt, "+" + TextFormat::Digits(coins));
  if (claimButtonRewardParticle) claimButtonRewardParticle->SetActive(true);
  // Both values move before the coins arrive, so another press during the payout delay is refused
  // as not yet due. With CurrentDay 2, the third day pays (800 for id "3"), the count becomes 3
  // and the next claim is 86400 s away.
  SavedProgress::SetInt(CURRENT_DAY_KEY, day + 1);
  nextRewardTime = now + kDay;
  SaveDueTime(nextRewardTime);
  SavedProgress::Save();
  UpdateButtonColors();
  WriteStatus();
  UpdateNextRewardTime();
  UpdateMainMenuRewardText();
  timer = 0;
}

void DailyRewardManager::FalseBool() {
  firstTime = false;
  SetLabel(totalCoinstxt, "");
}

void DailyRewardManager::PayReward() {
  if (pending_.empty()) return;
  const int coins = pending_.front();
  // Taken off the list before paying, so PayPending cannot pay it again.
  pending_.erase(pending_.begin());
  Pay(coins);
}

// Pays everything still queued at once. The scheduled call is cancelled first, and clearing the
// list means that when both OnQuit and OnDestroy run, the second finds nothing to pay.
void DailyRewardManager::PayPending() {
  if (pending_.empty()) return;
  CancelScheduled("PayReward");
  for (int coins : pending_) Pay(coins);
  pending_.clear();
  SavedProgress::Save();
}

void DailyRewardManager::Pay(int coins) {
  // An id unknown to Payout queues 0 and ends here, though the claim still uses up the day.
  if (coins == 0) return;
  // Through the coin bar, so the shown balance counts up; straight into the wallet without one.
  if (StatusManager::instance) StatusManager::instance->AddCash(coins);
  else SavedProgress::SetInt("totalCash", SaturatingAdd(SavedProgress::GetInt("totalCash", 0), coins));
}

void DailyRewardManager::OnDestroy() { PayPending(); }

void DailyRewardManager::OnQuit() { PayPending(); }

// Sorts the tiles by CurrentDay: with 2, tiles 0 and 1 are claimed, tile 2 is available if due and
// otherwise default, and later ones are default. At most one tile is claimable, and only that one
// can be pressed.
void DailyRewardManager::UpdateButtonColors() {
  const int day = SavedProgress::GetInt(CURRENT_DAY_KEY, 0);
  const bool due = Now() >= nextRewardTime;
  for (size_t i = 0; i < dailyRewardButtons.size(); ++i) {
    rr::SceneObject* tile = dailyRewardButtons[i].Get();
    if (!tile) continue;
    auto* button = tile->GetComponent<rr::Button>();
    auto* image = tile->GetComponent<rr::Image>();
    const bool claimable = static_cast<int64_t>(i) == day && due && i < DayCount();
    rr::Color tint = defaultColor;
    if (static_cast<int64_t>(i) < day) tint = claimedColor;
    else if (claimable) tint = availableColor;
    if (image) image->SetColor(tint);
    if (button) button->SetInteractable(claimable);

    std::vector<rr::UiParticleEmitter*> emitters = tile->GetComponentsInChildren<rr::UiParticleEmitter>(true);
    if (claimable) {
      // Replaced only when a tile is claimable; otherwise the list keeps the emitters of the last
      // claimable tile.
      rewardParticleEmitters.assign(emitters.begin(), emitters.end());
      if (rr::SceneObject* highlight = Child(tile, 6)) highlight->SetActive(true);
      for (const auto& emitter : rewardParticleEmitters)
        if (emitter) emitter->Play();
    } else {
      if (rr::SceneObject* highlight = Child(tile, 6)) highlight->SetActive(false);
      for (rr::UiParticleEmitter* emitter : emitters) emitter->Stop();
    }
  }
}

void DailyRewardManager::Update() {
  // The main menu's countdown keeps going while the panel is closed; the panel's only while it
  // is set up.
  timer += rr::Clock::Delta();
  if (timer < nextRewardTimeUpdateInterval) return;
  if (canCheckUpdates) UpdateNextRewardTime();
  UpdateMainMenuRewardText();
  // Dropping the time past the interval does no harm, because the labels are worked out from the
  // wall clock and not from this timer.
  timer = 0;
}

void DailyRewardManager::UpdateNextRewardTime() {
  const int64_t remaining = nextRewardTime - Now();
  if (remaining <= 0) {
    SetLabel(nextRewardTimeText, "Reward is available!");
    return;
  }
  const std::string countdown = Countdown(remaining);
  SetLabel(nextRewardTimeText, "Next reward in: " + countdown);
  // While waiting, this also writes the main menu's label; when due, that label is left to
  // UpdateMainMenuRewardText.
  SetLabel(nextRewardTimeMainPanelText, countdown);
}

void DailyRewardManager::UpdateMainMenuRewardText() {
  const int64_t remaining = nextRewardTime - Now();
  SetLabel(nextRewardTimeMainPanelText, remaining <= 0 ? std::string("Claim Now!") : Countdown(remaining));
}

// Offpanel, HideRewardPanel, FalseBool and PayReward are also the names given to Schedule, so a
// rename has to change the strings in both places.
void DailyRewardManager::Reflect(rr::TypeBuilder<DailyRewardManager>& t) {
  t.Field("dailyReward", &DailyRewardManager::dailyReward)
      .Field("developerMode", &DailyRewardManager::developerMode)
      .Field("menuManager", &DailyRewardManager::menuManager)
      .Field("dailyReward_Scriptable", &DailyRewardManager::dailyReward_Scriptable)
      .Field("instructionsPopupManager", &DailyRewardManager::instructionsPopupManager)
      .Field("dailyRewardButtons", &DailyRewardManager::dailyRewardButtons)
      .Field("defaultColor", &DailyRewardManager::defaultColor)
      .Field("availableColor", &DailyRewardManager::availableColor)
      .Field("claimedColor", &DailyRewardManager::claimedColor)
      .Field("cliamSound", &DailyRewardManager::cliamSound)
      .Field("nextRewardTimeText", &DailyRewardManager::nextRewardTimeText)
      .Field("currentRewardText", &DailyRewardManager::currentRewardText)
      .Field("nextRewardTimeMainPanelText", &DailyRewardManager::nextRewardTimeMainPanelText)
      .Field("claimButton", &DailyRewardManager::claimButton)
      .Field("claimButtonRewardParticle", &DailyRewardManager::claimButtonRewardParticle)
      .Field("rewardKey", &DailyRewardManager::rewardKey)
      .Field("nextRewardTimeUpdateInterval", &DailyRewardManager::nextRewardTimeUpdateInterval)
      .Field("timer", &DailyRewardManager::timer)
      .Field("canCheckUpdates", &DailyRewardManager::canCheckUpdates)
      .Field("rewardParticleEmitters", &DailyRewardManager::rewardParticleEmitters)
      .Field("playerProfile", &DailyRewardManager::playerProfile)
      .Field("privacyPanl", &DailyRewardManager::privacyPanl)
      .Field("totalCoinstxt", &DailyRewardManager::totalCoinstxt)
      .Field("firstTime", &DailyRewardManager::firstTime)
      .Op("SetUpRewardPanel", &DailyRewardManager::SetUpRewardPanel)
      .Op("HideRewardPanel", &DailyRewardManager::HideRewardPanel)
      .Op("ClosePanel", &DailyRewardManager::ClosePanel)
      .Op("Offpanel", &DailyRewardManager::Offpanel)
      .Op("AdvanceToNextDay", &DailyRewardManager::AdvanceToNextDay)
      .Op("ClaimDailyReward", &DailyRewardManager::ClaimDailyReward)
      .Op("FalseBool", &DailyRewardManager::FalseBool)
      .Op("PayReward", &DailyRewardManager::PayReward);
}
