// Decisions on open points:
// - The frame-rate, quality, display and vibration drop-downs show their saved values when the
//   panel opens, as the control type does; otherwise a reopened panel would show the scene's
//   entry while another rate is in force.
// - The saved frame rate, quality, display mode and vibration switch are applied at start-up
//   (ApplySavedSettings, called by the executable); a command-line --fps or --fullscreen wins
//   for its run and is not saved.
// - Each vibration choice also writes "VibrationValue", so the HUD's vibration follows it.
#include "menus/Settings.hpp"

#include "audio/AudioManager.hpp"
#include "core/SavedProgress.hpp"
#include "menus/ControlsPanel.hpp"
#include "platform/engine/core/InputState.hpp"
#include "platform/engine/core/World.hpp"
#include "platform/services/Application.hpp"
#include "platform/services/Vibration.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// The position in this array is what "fps" stores, so inserting or reordering rates changes the
// meaning of choices already saved.
constexpr int kFrameRates[] = {30, 60, 120};
// Position of the Off entry in the vibration drop-down; it must move with that entry.
constexpr int kVibrationOff = 2;

void ApplyVibration(int entry) { rr::Vibration::SetEnabled(entry != kVibrationOff); }

}  // namespace

// Zero means "no such rate", and callers set a rate only when the result is above zero: entry 2
// gives 120, entries 3 and -1 give 0.
int Settings::FrameRateOf(int entry) {
  if (entry < 0 || entry >= int(std::size(kFrameRates))) return 0;
  return kFrameRates[entry];
}

// Meant to run once: each call adds another `fullscreenChanged` listener that is not removed here.
// Without a current world nothing is applied and no listener is added. Rate, quality and display
// mode are touched only when their key exists, so an unset one keeps the application's own value.
void Settings::ApplySavedSettings(bool frameRate, bool fullscreen) {
  rr::World* world = rr::World::CurrentOrNull();
  if (!world) return;
  rr::Application& app = rr::Application::Of(*world);
  if (frameRate && SavedProgress::HasKey("fps"))
    if (int fps = FrameRateOf(SavedProgress::GetInt("fps")); fps > 0) app.SetTargetFrameRate(fps);
  if (SavedProgress::HasKey("RenderQuality")) app.SetQualityLevel(SavedProgress::GetInt("RenderQuality"));
  if (fullscreen && SavedProgress::HasKey("Fullscreen")) app.SetFullscreen(SavedProgress::GetInt("Fullscreen") == 1);
  ApplyVibration(SavedProgress::GetInt("Vibration"));
  ControlsPanel::ApplySavedOptions();
  // Captures no panel, so switches are saved even while no settings panel exists. It is added
  // after the saved mode has been applied above.
  app.fullscreenChanged.Add([](bool on) { SavedProgress::SetInt("Fullscreen", on ? 1 : 0); });
}

// The listener keeps the display drop-down right when the mode is switched by another route while
// the panel is open.
void Settings::OnEnable() {
  RestoringSettings();
  if (rr::World* world = rr::World::CurrentOrNull())
    fullscreenListener_ = rr::Application::Of(*world).fullscreenChanged.AddBound(this, [this](bool on) {
      if (displayType) displayType->SetValueQuietly(on ? 1 : 0);
    });
}

// Pairs with OnEnable; without the removal each reopening would leave one more listener behind.
void Settings::OnDisable() {
  if (rr::World* world = rr::World::CurrentOrNull())
    rr::Application::Of(*world).fullscreenChanged.Remove(fullscreenListener_);
}

// The hierarchy check keeps a hidden back button from being clicked by the key.
void Settings::LateUpdate() {
  if (backButton && backButton->Owner().ActiveInHierarchy() && rr::Input::Pressed("back")) backButton->Click();
}

void Settings::ShowSaved(const rr::Ref<rr::Dropdown>& dropdown, const char* key, int fallback) {
  if (!dropdown) return;
  // SetValueQuietly keeps the value within the entries: 99 shows the last, -1 the first.
  dropdown->SetValueQuietly(SavedProgress::GetInt(key, fallback));
}

// Rounds to the nearest whole percent: 0.756 shows as "76%".
void Settings::ShowPercent(const rr::Ref<rr::Text>& label, float value) {
  if (label) label->SetText(std::to_string(std::lround(value * 100.0f)) + "%");
}

// Brings the controls in line with the store and the audio facade. The drop-downs come first
// because a missing facade ends the method early, and they don't depend on it.
void Settings::RestoringSettings() {
  ShowSaved(vehicleControllerType, "VehicleController", 0);
  // With nothing saved, the drop-down shows entry 1, which is 60 frames per second; the quality
  // below falls back to its highest level.
  ShowSaved(frameRateType, "fps", 1);
  ShowSaved(renderQualityType, "RenderQuality", rr::Application::kQualityLevels - 1);
  ShowSaved(vibrationType, "Vibration", 0);
  ShowSaved(displayType, "Fullscreen", 0);
  // The drop-down lists On first, so the position is the reverse of the saved flag: a saved 0
  // shows entry 1, any other value entry 0.
  if (ghostType) ghostType->SetValueQuietly(SavedProgress::GetInt("showGhost", 1) == 0 ? 1 : 0);
  AudioManager* audio = AudioManager::instance.Get();
  if (!audio) return;
  auto restore = [](const rr::Ref<rr::Slider>& slider, const rr::Ref<rr::Text>& label, float value) {
    if (!slider) return;
    slider->SetValueQuietly(value);
    // Reads the value back from the slider, so the label shows what the slider holds rather than
    // what was asked for.
    ShowPercent(label, slider->value);
  };
  restore(masterSlider, masterSliderProgress, audio->masterVolume);
  restore(musicSlider, musicSliderProgress, audio->musicVolume);
  restore(sfxSlider, sfxSliderProgress, audio->sfxVolume);
}

void Settings::Dropdown_ChangeFPS(int _index) {
  if (int fps = FrameRateOf(_index); fps > 0)
    if (rr::World* world = rr::World::CurrentOrNull()) rr::Application::Of(*world).SetTargetFrameRate(fps);
  SavedProgress::SetInt("fps", _index);
}

// Clamped once before both uses, so the level applied and the level saved are the same.
void Settings::Dropdown_ChangeRenderQuality(int _index) {
  const int level = std::clamp(_index, 0, rr::Application::kQualityLevels - 1);
  if (rr::World* world = rr::World::CurrentOrNull()) rr::Application::Of(*world).SetQualityLevel(level);
  SavedProgress::SetInt("RenderQuality", level);
}

void Settings::Dropdown_ChangeVehicleController(int _index) { SavedProgress::SetInt("VehicleController", _index); }

// Saves the position and the on/off value separately: entry 1 writes 1 and 1, entry 2 writes 2 and
// 0.
void Settings::Dropdown_ChangeVibration(int _index) {
  SavedProgress::SetInt("Vibration", _index);
  SavedProgress::SetInt("VibrationValue", _index == kVibrationOff ? 0 : 1);
  ApplyVibration(_index);
}

void Settings::Dropdown_ChangeDisplay(int _index) {
  const bool on = _index == 1;
  if (rr::World* world = rr::World::CurrentOrNull()) rr::Application::Of(*world).SetFullscreen(on);
  SavedProgress::SetInt("Fullscreen", on ? 1 : 0);
}

// Reverses the position, as RestoringSettings does when reading: entry 1 saves 0, any other saves
// 1.
void Settings::Dropdown_ChangeGhost(int _index) { SavedProgress::SetInt("showGhost", _index == 1 ? 0 : 1); }

// Limits the ticks while a slider is dragged. At 0.15 seconds the gap is 150000 microseconds:
// after a tick at 1000000, a call at 1100000 is dropped and one at 1150000 plays. A dropped call
// doesn't move `lastTickUs_`, so steady dragging still ticks. The first call passes because the
// field starts far in the past, at half the minimum so that the subtraction can't overflow.
void Settings::Tick() {
  if (!sliderTick) return;
  const int64_t now = rr::World::Current().Clock().realUs;
  if (now - lastTickUs_ < int64_t(std::llround(double(tickInterval) * 1e6))) return;
  lastTickUs_ = now;
  sliderTick->Play();
}

void Settings::UpdateMasterVolume() {
  AudioManager* audio = AudioManager::instance.Get();
  if (!audio || !masterSlider) return;
  // SetMasterVolume takes no argument, so the facade's field has to be written before the call;
  // the music and effects versions keep the same order.
  audio->masterVolume = masterSlider->value;
  ShowPercent(masterSliderProgress, masterSlider->value);
  audio->SetMasterVolume();
  Tick();
}

// Makes no tick, unlike the other two sliders.
void Settings::UpdateMusicVolume() {
  AudioManager* audio = AudioManager::instance.Get();
  if (!audio || !musicSlider) return;
  audio->musicVolume = musicSlider->value;
  ShowPercent(musicSliderProgress, musicSlider->value);
  audio->SetMusicVolume();
}

void Settings::UpdateSFXVolume() {
  AudioManager* audio = AudioManager::instance.Get();
  if (!audio || !sfxSlider) return;
  audio->sfxVolume = sfxSlider->value;
  ShowPercent(sfxSliderProgress, sfxSlider->value);
  audio->SetSFXVolume();
  Tick();
}

// FrameRateOf and ApplySavedSettings are not registered as operations, so they are reached from
// code only. The listener id and last tick time are run-time state and stay out as well.
void Settings::Reflect(rr::TypeBuilder<Settings>& t) {
  t.Field("masterSlider", &Settings::masterSlider)
      .Field("masterSliderProgress", &Settings::masterSliderProgress)
      .Field("musicSlider", &Settings::musicSlider)
      .Field("musicSliderProgress", &Settings::musicSliderProgress)
      .Field("sfxSlider", &Settings::sfxSlider)
      .Field("sfxSliderProgress", &Settings::sfxSliderProgress)
      .Field("vehicleControllerType", &Settings::vehicleControllerType)
      .Field("renderQualityType", &Settings::renderQualityType)
      .Field("vibrationType", &Settings::vibrationType)
      .Field("frameRateType", &Settings::frameRateType)
      .Field("displayType", &Settings::displayType)
      .Field("ghostType", &Settings::ghostType)
      .Field("sliderTick", &Settings::sliderTick)
      .Field("tickInterval", &Settings::tickInterval)
      .Field("backButton", &Settings::backButton)
      .Op("RestoringSettings", &Settings::RestoringSettings)
      .Op("Dropdown_ChangeFPS", &Settings::Dropdown_ChangeFPS)
      .Op("Dropdown_ChangeRenderQuality", &Settings::Dropdown_ChangeRenderQuality)
      .Op("Dropdown_ChangeVehicleController", &Settings::Dropdown_ChangeVehicleController)
      .Op("Dropdown_ChangeVibration", &Settings::Dropdown_ChangeVibration)
      .Op("Dropdown_ChangeDisplay", &Settings::Dropdown_ChangeDisplay)
      .Op("Dropdown_ChangeGhost", &Settings::Dropdown_ChangeGhost)
      .Op("UpdateMasterVolume", &Settings::UpdateMasterVolume)
      .Op("UpdateMusicVolume", &Settings::UpdateMusicVolume)
      .Op("UpdateSFXVolume", &Settings::UpdateSFXVolume);
}
