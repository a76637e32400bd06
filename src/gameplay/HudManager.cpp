/*
 * Polls the keys and the level manager on every frame and writes the result into the HUD's
 * widgets. Update handles the keys first, then the touch controls, the door button and the gauges.
 * Keys act by clicking the buttons a player would press or by calling the level manager. The
 * gauges reach the truck through the level manager's references, which may be unset.
 */
#include "gameplay/HudManager.hpp"

#include "gameplay/LevelManager.hpp"
#include "gameplay/PlayerManager.hpp"
#include "platform/engine/core/InputState.hpp"
#include "platform/engine/core/Log.hpp"
#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/core/World.hpp"
#include "platform/engine/time/Clock.hpp"
#include "platform/engine/ui/Button.hpp"
#include "platform/engine/ui/Image.hpp"
#include "platform/engine/ui/Text.hpp"
#include "platform/vehicle/VehicleController.hpp"
#include "vehicle/VehicleBoosterEffect.hpp"
#include "vehicle/VehiclePlayer.hpp"

#include <algorithm>
#include <cmath>

namespace {

// An unset reference counts as not shown, so callers need no null test of their own.
bool Shows(const rr::SceneObject* o) { return o && o->ActiveInHierarchy(); }

template <class T>
bool Shows(const rr::Ref<T>& c) {
  return c && c->Owner().ActiveInHierarchy();
}

// Readings may leave the range a little: a spin timer of -0.01 over a delay of 5 gives 1.002,
// which is shown as 1.
void SetFill(const rr::Ref<rr::Image>& image, float amount) {
  if (image) image->SetFillAmount(std::clamp(amount, 0.0f, 1.0f));
}

}  // namespace

void HudManager::OnStart() {
  SetTouchControlsMode(touchControlsMode);
  ShowDoorButton();
  UpdateGauges();
}

void HudManager::SetTouchControlsMode(std::string mode) {
  if (mode != "auto" && mode != "on" && mode != "off") {
    rr::Log::Warn("{}: touch controls mode \"{}\" is not auto, on or off; using auto", Owner().Path(), mode);
    mode = "auto";
  }
  touchControlsMode = std::move(mode);
  ShowTouchControls();
}

void HudManager::Update() {
  HandlePauseKeys();
  HandleRestartKey();
  ShowTouchControls();
  if (rr::Clock::RealTime() >= nextDoorCheck_) ShowDoorButton();
  UpdateGauges();
}

void HudManager::HandlePauseKeys() {
  if (!rr::Input::Pressed("back") && !rr::Input::Pressed("pause")) return;
  if (Shows(settingsPanel.Get())) return;  // its own back button closes it
  // The objectives and end panels sit over the HUD and take no pause.
  if (const LevelManager* lm = LevelManager::instance.Get())
    for (const auto& panel : {lm->objectivesPanel, lm->levelFailPanel, lm->levelCompletePanel})
      if (Shows(panel.Get())) return;
  // The panel decides the direction: shown means resume, hidden means pause. If the panel is up
  // but its resume button isn't showing, the key does nothing.
  if (Shows(pausePanel.Get())) {
    if (Shows(resumeButton)) resumeButton->Click();
  } else if (Shows(pauseButton)) {
    pauseButton->Click();
  }
}

void HudManager::HandleRestartKey() {
  if (!rr::Input::Pressed("restart level") || Shows(settingsPanel.Get())) return;
  // RestartLevel has its own latch, so presses after an accepted load change nothing.
  if (LevelManager* lm = LevelManager::instance.Get()) lm->RestartLevel();
}

void HudManager::ShowTouchControls() {
  if (!touchControls) return;
  const bool on =
      touchControlsMode == "on" || (touchControlsMode == "auto" && rr::Input::LastDevice() == rr::InputDevice::Touch);
  if (touchControls->ActiveSelf() != on) touchControls->SetActive(on);
}

void HudManager::ShowDoorButton() {
  // Level content arrives after the scene starts, so the parking spots are looked for again
  // now and then (a tag lookup, once a second).
  nextDoorCheck_ = rr::Clock::RealTime() + 1.0;
  // The next check is already scheduled here, so a HUD without a door button also waits a second
  // between tries.
  if (!doorButton) return;
  const bool parking = rr::World::Current().FindWithTag("ParkingSpot") != nullptr;
  if (doorButton->ActiveSelf() != parking) doorButton->SetActive(parking);
}

void HudManager::UpdateGauges() {
  LevelManager* lm = LevelManager::instance.Get();
  rr::VehicleController* truck = lm ? lm->truckController.Get() : nullptr;
  // A negative speed loses its sign and is rounded to a whole number: -12.6 shows as 13.
  speedKmh_ = truck ? static_cast<int>(std::lround(std::abs(truck->speed))) : 0;
  if (speedText) {
    std::string shown = std::to_string(speedKmh_);
    if (speedText->text != shown) speedText->text = std::move(shown);
  }

  const bool drivable = lm && lm->PlayerControlsOn() && Shows(lm->currentPlayer.Get());
  VehiclePlayer* player = lm ? lm->vehiclePlayer.Get() : nullptr;
  VehicleBoosterEffect* booster = player ? player->vehicleBoosterEffect.Get() : nullptr;
  // Boost has no cooldown to show, so its gauge is either full or empty.
  SetFill(boostFill, drivable ? 1.0f : 0.0f);
  SetFill(nosFill, drivable && booster ? booster->NosReadiness() : 0.0f);
  // The spin gauge fills as the cooldown runs out: 2 seconds left of 8 gives 1 - 2/8 = 0.75. A
  // delay of 0 or less counts as ready and avoids the division.
  float spin = 0;
  if (drivable)
    spin = lm->boostRotationTimerDelay > 0 ? 1.0f - lm->boostRotationTimer / lm->boostRotationTimerDelay : 1.0f;
  SetFill(spinFill, spin);

  // -1 means that no hit limit applies and hides the gauge. With a limit of 5 and 7 hits the count
  // is held at 0, so a used-up limit isn't taken for a missing one.
  hitsLeft_ = -1;
  PlayerManager* hits = lm && lm->currentPlayer ? lm->currentPlayer->GetComponent<PlayerManager>() : nullptr;
  if (lm && lm->maxHit > 0 && hits) hitsLeft_ = std::max(0, lm->maxHit - hits->hitCount);
  if (hitsGauge && hitsGauge->ActiveSelf() != (hitsLeft_ >= 0)) hitsGauge->SetActive(hitsLeft_ >= 0);
  // Past this line lm is set and maxHit is above 0, which the division below relies on.
  if (hitsLeft_ < 0) return;
  if (hitsText) {
    std::string shown = std::to_string(hitsLeft_) + "/" + std::to_string(lm->maxHit);
    if (hitsText->text != shown) hitsText->text = std::move(shown);
  }
  SetFill(hitsFill, static_cast<float>(hitsLeft_) / static_cast<float>(lm->maxHit));
}

void HudManager::Reflect(rr::TypeBuilder<HudManager>& t) {
  t.Field("pauseButton", &HudManager::pauseButton)
      .Field("resumeButton", &HudManager::resumeButton)
      .Field("pausePanel", &HudManager::pausePanel)
      .Field("settingsPanel", &HudManager::settingsPanel)
      .Field("touchControls", &HudManager::touchControls)
      .Field("touchControlsMode", &HudManager::touchControlsMode)
      .Field("doorButton", &HudManager::doorButton)
      .Field("speedText", &HudManager::speedText)
      .Field("boostFill", &HudManager::boostFill)
      .Field("nosFill", &HudManager::nosFill)
      .Field("spinFill", &HudManager::spinFill)
      .Field("hitsGauge", &HudManager::hitsGauge)
      .Field("hitsText", &HudManager::hitsText)
      .Field("hitsFill", &HudManager::hitsFill)
      .Op("SetTouchControlsMode", &HudManager::SetTouchControlsMode);
}
