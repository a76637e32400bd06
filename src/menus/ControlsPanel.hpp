// The controls panel, opened from the settings panel: one row per action of the controls in
// force (the world's ControlTable), each with two key slots and two controller slots, and the
// assists and display options for players who cannot hold several keys or tell colours apart.
//
// A tap on a slot asks for the new control ("Press a key for throttle (Escape cancels)"): the
// next key (a key slot) or controller button, trigger or stick direction (a controller slot)
// takes the slot, through the input's capture, so the key picked fires nothing. Escape cancels.
// A control that served another action changes places with the slot's old one, and the status
// line says so. Every change is saved at once in the player's bindings file; "reset to defaults"
// brings back the game's table.
//
// Options, each saved as an int and applied at once (the truck's options by
// VehicleActionControls from the next frame on, in a level):
//   "steeringAssist" 0/1: the truck steers along the level's route while no steering key is held;
//   "autoThrottle" 0/1: the truck drives forward unless braking;
//   "boostToggle", "handbrakeToggle" 0/1: a press switches the boost (repeated while on) or the
//     handbrake on, the next press off, instead of holding;
//   "uiScale": the UI's size in percent (75 to 200, entries of `uiScaleSteps`);
//   "colorBlindPalette" 0/1: the HUD markers' colour-blind-safe palette.
//
// The panel's `window` fits its area at every UI scale (a FitToArea in the prefab), so the
// scale itself can always be set back.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/scene/ControlTable.hpp"
#include "platform/engine/scene/Template.hpp"
#include "platform/engine/ui/Button.hpp"
#include "platform/engine/ui/Dropdown.hpp"
#include "platform/engine/ui/Text.hpp"

#include <string>
#include <vector>

class ControlsPanel : public rr::Component {
 public:
  // A row: "Action" (a label), "Key0", "Key1", "Pad0", "Pad1" (buttons with a "Caption" label).
  rr::Template rowTemplate;
  rr::Ref<rr::SceneObject> rowParent;
  rr::Ref<rr::Text> statusLabel;
  rr::Ref<rr::Dropdown> steeringAssistType;
  rr::Ref<rr::Dropdown> autoThrottleType;
  rr::Ref<rr::Dropdown> boostModeType;
  rr::Ref<rr::Dropdown> handbrakeModeType;
  rr::Ref<rr::Dropdown> uiScaleType;
  rr::Ref<rr::Dropdown> paletteType;
  std::vector<int> uiScaleSteps{75, 100, 125, 150, 175, 200};
  rr::Ref<rr::SceneObject> window;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  void Open();
  void Close();
  // The slot waits for its new control.
  void Listen(const std::string& action, rr::ControlList list, int slot);
  void ResetToDefaults();
  void Dropdown_SteeringAssist(int _index);
  void Dropdown_AutoThrottle(int _index);
  void Dropdown_BoostMode(int _index);
  void Dropdown_HandbrakeMode(int _index);
  void Dropdown_UiScale(int _index);
  void Dropdown_Palette(int _index);
  // Shows every slot's control again.
  void Refresh();

  // At start-up: the saved UI scale and palette.
  static void ApplySavedOptions();

  static void Reflect(rr::TypeBuilder<ControlsPanel>& t);

 private:
  void BuildRows();
  void Status(const std::string& text);
  static std::string SlotText(const rr::ControlBinding* b, rr::ControlList list, int slot);
  bool listening_ = false;
  std::string action_;
  rr::ControlList list_ = rr::ControlList::Keys;
  int slot_ = 0;
  bool built_ = false;
  bool closeWhenShown_ = false;
};
