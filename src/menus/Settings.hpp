// The settings panel, in the menu and over the pause panel: three volumes through the audio
// facade, and drop-downs for the frame rate, the render quality, the control type, the
// vibration and the display mode. Every choice acts at once and is saved as its position.
//
// Frame rate entries: 0 → 30, 1 → 60, 2 → 120 frames per second (others leave the rate).
// Ghost entries: 0 On, 1 Off: whether the levels show the ghost of their best run, saved as
// "showGhost" (1 or 0; on while never set).
// Quality entries: 0 Low, 1 Medium, 2 High (others clamped). Vibration entries: 0 Standard,
// 1 Long, 2 Off; each also writes "VibrationValue" (1 unless Off), which the HUD reads, and Off
// switches the device's vibration off. Display entries: 0 Windowed, 1 Fullscreen ("Fullscreen").
//
// Each time the panel opens, every drop-down shows its saved value (a value outside the entries
// shows the nearest one) and the sliders the facade's volumes. The master and effects sliders
// tick through `sliderTick` at most every `tickInterval` seconds of real time; that source
// ignores the audio pause, so the pause panel's sliders are heard too. Without a facade the
// volume operations do nothing.
#pragma once

#include "platform/engine/audio/AudioSource.hpp"
#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/ui/Button.hpp"
#include "platform/engine/ui/Dropdown.hpp"
#include "platform/engine/ui/Slider.hpp"
#include "platform/engine/ui/Text.hpp"

#include <cstdint>

class Settings : public rr::Component {
 public:
  rr::Ref<rr::Slider> masterSlider;
  rr::Ref<rr::Text> masterSliderProgress;
  rr::Ref<rr::Slider> musicSlider;
  rr::Ref<rr::Text> musicSliderProgress;
  rr::Ref<rr::Slider> sfxSlider;
  rr::Ref<rr::Text> sfxSliderProgress;
  rr::Ref<rr::Dropdown> vehicleControllerType;
  rr::Ref<rr::Dropdown> renderQualityType;
  rr::Ref<rr::Dropdown> vibrationType;
  rr::Ref<rr::Dropdown> frameRateType;
  rr::Ref<rr::Dropdown> displayType;
  rr::Ref<rr::Dropdown> ghostType;
  rr::Ref<rr::AudioSource> sliderTick;
  float tickInterval = 0.15f;
  // Pressed by the back key (Escape) while the panel is shown; unset in the menu, whose own
  // back rule closes the panel.
  rr::Ref<rr::Button> backButton;

  void OnEnable() override;
  void OnDisable() override;
  // After every Update, so the pause panel's key handling sees the panel still open this frame.
  void LateUpdate() override;

  void RestoringSettings();
  void Dropdown_ChangeFPS(int _index);
  void Dropdown_ChangeRenderQuality(int _index);
  void Dropdown_ChangeVehicleController(int _index);
  void Dropdown_ChangeVibration(int _index);
  void Dropdown_ChangeDisplay(int _index);
  void Dropdown_ChangeGhost(int _index);
  void UpdateMasterVolume();
  void UpdateMusicVolume();
  void UpdateSFXVolume();

  // The frames per second of a frame-rate entry; 0 for a position outside the entries.
  static int FrameRateOf(int entry);
  // At start-up: applies the saved frame rate (unless `frameRate` is false: the command line
  // set one), quality, display mode (unless `fullscreen` is false), vibration switch, UI scale
  // and HUD palette, and keeps "Fullscreen" in step with the player's own switches (F11).
  static void ApplySavedSettings(bool frameRate, bool fullscreen);

  static void Reflect(rr::TypeBuilder<Settings>& t);

 private:
  static void ShowSaved(const rr::Ref<rr::Dropdown>& dropdown, const char* key, int fallback);
  static void ShowPercent(const rr::Ref<rr::Text>& label, float value);
  void Tick();
  void OnFullscreenSwitched(bool on);
  int64_t lastTickUs_ = INT64_MIN / 2;
  uint64_t fullscreenListener_ = 0;
};
