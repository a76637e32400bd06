/*
 * Keeps two numbers apart: the saved balance, which ChangeBy writes at once, and the number on
 * show, which Update moves toward it. AddCash and DetuctCash both go through ChangeBy, which sets
 * the target, the step and the flag that lets Update work. Enabling the bar loads the saved
 * balance straight into the shown number, without a count.
 */
#include "menus/StatusManager.hpp"

#include "core/SaturatingAdd.hpp"
#include "core/SavedProgress.hpp"
#include "core/TextFormat.hpp"
#include "menus/MenuManager.hpp"
#include "platform/engine/core/Log.hpp"
#include "platform/engine/core/World.hpp"
#include "platform/engine/ui/Text.hpp"

#include <algorithm>
#include <cstdint>

namespace {

// The most frames a count takes: 600 coins at the usual 10 a frame.
constexpr int64_t kMostFrames = 60;

}  // namespace

StatusManager::StatusManager() : changeByValue(10) {}

void StatusManager::OnCreate() { instance = this; }

void StatusManager::OnDestroy() {
  // Another bar may have taken over `instance` by now; only the one still registered clears it.
  if (instance == this) instance = nullptr;
}

void StatusManager::OnEnable() {
  coinValue = SavedProgress::GetInt("totalCash", 0);
  ShowCoinValue();
}

void StatusManager::OnStart() {
  if (!menuManager) menuManager = rr::World::Current().FindObjectOfType<MenuManager>(true);
}

void StatusManager::ShowCoinValue() {
  if (coinsText) coinsText->text = TextFormat::Digits(coinValue);
}

void StatusManager::AddCash(int _int) { ChangeBy(_int); }

// Widened before the minus, because negating the lowest int32 would overflow.
void StatusManager::DetuctCash(int _int) { ChangeBy(-int64_t{_int}); }

void StatusManager::ChangeBy(int64_t amount) {
  // Starts from the saved balance, not from coinValue, which lags during a count. An amount of 0
  // just makes the bar catch up with the save.
  const int32_t balance = SaturatingAdd(SavedProgress::GetInt("totalCash", 0), amount);
  SavedProgress::SetInt("totalCash", balance);
  newCash = balance;
  startCounter = true;
  // Wide arithmetic: the shown number and the balance may be the two int32 limits.
  const int64_t distance = int64_t{newCash} - coinValue;
  const int64_t length = distance < 0 ? -distance : distance;
  // Rounded up so that 60 steps cover the distance: 1250 coins give (1250 + 59) / 60 = 21 a frame,
  // while 300 give 5 and the usual 10 wins. The 1 keeps the count moving if changeByValue is zero
  // or negative.
  step_ = std::max<int64_t>({changeByValue, (length + kMostFrames - 1) / kMostFrames, 1});
}

void StatusManager::Update() {
  if (!startCounter) return;
  if (coinValue == newCash) {
    ShowCoinValue();
    startCounter = false;
    return;
  }
  const int64_t distance = int64_t{newCash} - coinValue;
  // Clipped to what is left: with 4 coins to go and a step of 10 it moves 4. step_ is still 0 if
  // startCounter was set without ChangeBy, hence the fallback to 1.
  const int64_t move = std::min(step_ > 0 ? step_ : int64_t{1}, distance < 0 ? -distance : distance);
  coinValue = static_cast<int>(coinValue + (distance < 0 ? -move : move));
  ShowCoinValue();
}

void StatusManager::OnSettingsClick() {
  rr::Log::Info("Setting button clicked");
  if (menuManager) menuManager->ShowSettingsPanel(true);
}

void StatusManager::OnBackClick() {
  if (menuManager) menuManager->GoBack();
}

void StatusManager::Reflect(rr::TypeBuilder<StatusManager>& t) {
  t.Field("menuManager", &StatusManager::menuManager)
      .Field("coinsText", &StatusManager::coinsText)
      .Field("coinValue", &StatusManager::coinValue)
      .Field("newCash", &StatusManager::newCash)
      .Field("changeByValue", &StatusManager::changeByValue)
      .Field("startCounter", &StatusManager::startCounter)
      .Op("ShowCoinValue", &StatusManager::ShowCoinValue)
      .Op("AddCash", &StatusManager::AddCash)
      .Op("DetuctCash", &StatusManager::DetuctCash)
      .Op("OnSettingsClick", &StatusManager::OnSettingsClick)
      .Op("OnBackClick", &StatusManager::OnBackClick);
}
