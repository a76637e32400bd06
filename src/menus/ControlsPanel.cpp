/*
 * Lists the control bindings as rows of four slot buttons, lets the player rebind a slot, and
 * saves the drop-down options. A click calls Listen, which starts a capture; Update polls for the
 * result and hands it to the ControlTable, and Refresh rewrites the captions from that table.
 * listening_, action_, list_ and slot_ carry the waiting slot between these calls. BuildRows must
 * come before Refresh, which finds rows by the names given there.
 */
#include "menus/ControlsPanel.hpp"

#include "core/SavedProgress.hpp"
#include "platform/engine/core/InputState.hpp"
#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/core/World.hpp"
#include "platform/engine/ui/Canvas.hpp"
#include "platform/engine/ui/PaletteTint.hpp"
#include "platform/engine/ui/UiRect.hpp"

#include <algorithm>
#include <utility>

namespace {

// The order is relied on: an index below kSlots means the keyboard list, the rest the pad list,
// and the index modulo kSlots is the place in that list. With two slots per list, index 3 is pad
// place 1.
constexpr const char* kSlotNames[] = {"Key0", "Key1", "Pad0", "Pad1"};
constexpr const char* kEmptySlot = "-";

rr::ControlList ListOfSlot(int i) { return i < rr::ControlTable::kSlots ? rr::ControlList::Keys : rr::ControlList::Pad; }

rr::Text* Caption(rr::SceneObject* slot) {
  if (!slot) return nullptr;
  rr::SceneObject* c = slot->FindChild("Caption");
  return c ? c->GetComponent<rr::Text>() : nullptr;
}

// "steer_left" -> "steer left".
std::string ActionLabel(std::string action) {
  std::replace(action.begin(), action.end(), '_', ' ');
  return action;
}

// An option that was never saved reads as 0, the first entry.
void ShowSaved(const rr::Ref<rr::Dropdown>& dropdown, const char* key) {
  if (dropdown) dropdown->SetValueQuietly(SavedProgress::GetInt(key, 0));
}

}  // namespace

// Static, so the saved look can be applied without a panel. The scale is stored in percent: 125
// becomes 1.25, and a missing value 1.0. A palette value other than 1 counts as 0.
void ControlsPanel::ApplySavedOptions() {
  rr::Canvas::SetUiScale(float(SavedProgress::GetInt("uiScale", 100)) / 100.0f);
  rr::PaletteTint::SetPalette(SavedProgress::GetInt("colorBlindPalette", 0) == 1 ? 1 : 0);
}

void ControlsPanel::OnEnable() {
  // Reading the flag also clears it, so the next time the panel is enabled it shows normally.
  if (std::exchange(closeWhenShown_, false)) {
    // Closed with the settings panel around it: the settings open on their own page.
    Owner().SetActive(false);
    return;
  }
  BuildRows();
  Refresh();
  ShowSaved(steeringAssistType, "steeringAssist");
  ShowSaved(autoThrottleType, "autoThrottle");
  ShowSaved(boostModeType, "boostToggle");
  ShowSaved(handbrakeModeType, "handbrakeToggle");
  ShowSaved(paletteType, "colorBlindPalette");
  if (uiScaleType) {
    const int percent = SavedProgress::GetInt("uiScale", 100);
    auto at = std::find(uiScaleSteps.begin(), uiScaleSteps.end(), percent);
    // A saved percentage that is not among the steps selects entry 1. With steps 80, 100 and 125,
    // a saved 125 selects entry 2, while 90 selects entry 1.
    uiScaleType->SetValueQuietly(at == uiScaleSteps.end() ? 1 : int(at - uiScaleSteps.begin()));
  }
  Status("");
}

void ControlsPanel::OnDisable() {
  // A slot still waiting is given up, so the input does not go on capturing for a hidden panel.
  // The world is checked because there may be none at this point.
  if (listening_)
    if (rr::World* world = rr::World::CurrentOrNull()) world->Input().CancelCapture();
  listening_ = false;
  // Still active in itself means that a parent was switched off, so OnEnable must close the panel
  // next time. After Close() this is false and the panel can be opened again.
  closeWhenShown_ = Owner().ActiveSelf();
}

void ControlsPanel::Open() { Owner().SetActive(true); }
void ControlsPanel::Close() { Owner().SetActive(false); }

void ControlsPanel::BuildRows() {
  rr::ControlTable* table = rr::ControlTable::Current();
  // Rows are made once. built_ is set only after the table, template and parent are known to be
  // there, so an enabling that comes too early is tried again at the next.
  if (built_ || !table || !rowTemplate || !rowParent) return;
  built_ = true;
  for (const rr::ControlBinding& b : table->Table()) {
    rr::SceneObject* row = rr::World::Current().Spawn(rowTemplate, rowParent.Get());
    if (!row) continue;
    // The action name is the key by which Refresh finds this row; renaming the row would freeze
    // its captions.
    row->SetName(b.action);
    row->SetActive(true);
    if (rr::SceneObject* label = row->FindChild("Action"))
      if (rr::Text* t = label->GetComponent<rr::Text>()) t->SetText(ActionLabel(b.action));
    for (int i = 0; i < 4; ++i) {
      rr::SceneObject* slot = row->FindChild(kSlotNames[i]);
      rr::Button* button = slot ? slot->GetComponent<rr::Button>() : nullptr;
      if (!button) continue;
      // The click handler outlives this loop, so it holds its own copy of the name and not a
      // reference into the table.
      const std::string action = b.action;
      const int index = i % rr::ControlTable::kSlots;
      const rr::ControlList list = ListOfSlot(i);
      // Tested at each click, so a button that outlives the panel does nothing.
      rr::Ref<ControlsPanel> self(this);
      button->onClick.AddListener([self, action, list, index] {
        if (self) self->Listen(action, list, index);
      });
    }
  }
}

std::string ControlsPanel::SlotText(const rr::ControlBinding* b, rr::ControlList list, int slot) {
  if (!b) return kEmptySlot;
  const std::vector<std::string>& v = list == rr::ControlList::Keys ? b->keys : b->pad;
  // An action with the single key "W" shows "W" in slot 0 and "-" in slot 1.
  return slot < int(v.size()) ? v[size_t(slot)] : kEmptySlot;
}

void ControlsPanel::Refresh() {
  rr::ControlTable* table = rr::ControlTable::Current();
  if (!table || !rowParent) return;
  // All rows are rewritten, not just the changed one, because a rebind can also take a control
  // from another action.
  for (const rr::ControlBinding& b : table->Table()) {
    rr::SceneObject* row = rowParent->FindChild(b.action);
    if (!row) continue;
    for (int i = 0; i < 4; ++i) {
      const rr::ControlList list = ListOfSlot(i);
      const int index = i % rr::ControlTable::kSlots;
      std::string text = SlotText(&b, list, index);
      if (listening_ && b.action == action_ && list == list_ && index == slot_) text = "...";
      if (rr::Text* t = Caption(row->FindChild(kSlotNames[i]))) t->SetText(text);
    }
  }
}

void ControlsPanel::Status(const std::string& text) {
  if (statusLabel) statusLabel->SetText(text);
}

void ControlsPanel::Listen(const std::string& action, rr::ControlList list, int slot) {
  rr::World* world = rr::World::CurrentOrNull();
  // An action unknown to the table is ignored. Clicking another slot while one is waiting simply
  // moves the wait there, since the four fields are overwritten.
  if (!world || !rr::ControlTable::Current() || !rr::ControlTable::Current()->Find(action)) return;
  listening_ = true;
  action_ = action;
  list_ = list;
  slot_ = slot;
  world->Input().BeginCapture();
  Status(list == rr::ControlList::Keys ? "Press a key for " + action + " (Escape cancels)"
                                       : "Press a controller button or move a stick for " + action + " (Escape cancels)");
  Refresh();
}

void ControlsPanel::Update() {
  rr::InputState& input = rr::World::Current().Input();
  if (!listening_) return;
  const std::string control = input.TakeCaptured();
  // Nothing has been pressed yet, so the slot goes on waiting.
  if (control.empty()) return;
  // Tested before the device check, so Escape cancels the wait for a controller slot too. It
  // follows that Escape cannot be bound through this panel.
  if (control == "Escape") {
    listening_ = false;
    Status("Cancelled");
    Refresh();
    return;
  }
  // Controls whose names begin with "Pad" belong to the controller; all others are treated as
  // keys.
  const bool pad = control.starts_with("Pad");
  if (pad != (list_ == rr::ControlList::Pad)) {
    // Not for this slot: it keeps waiting.
    Status(pad ? control + " is a controller control: press a key for " + action_ + " (Escape cancels)"
               : control + " is a key: press a controller control for " + action_ + " (Escape cancels)");
    // The earlier capture has delivered its control, so a new one is needed for the slot to
    // receive another.
    input.BeginCapture();
    return;
  }
  // Cleared before Refresh, which would otherwise still draw "..." in place of the new control.
  listening_ = false;
  rr::ControlTable::Change c = rr::ControlTable::Current()->Rebind(action_, list_, slot_, control);
  // Four outcomes: refused; bound with no other action touched; taken from another action that got
  // nothing back; or exchanged, where the other action received the control named in otherGot.
  if (!c.done) Status(control + " cannot serve " + action_);
  else if (c.otherAction.empty()) Status(action_ + ": " + control);
  else if (c.otherGot.empty()) Status(action_ + ": " + control + " (moved from " + c.otherAction + ")");
  else Status(action_ + ": " + control + " (swapped: " + c.otherAction + " now has " + c.otherGot + ")");
  Refresh();
}

void ControlsPanel::ResetToDefaults() {
  if (rr::ControlTable* table = rr::ControlTable::Current()) table->ResetToDefaults();
  // A waiting slot is dropped along with the bindings, so that the next key press does not rebind
  // anything.
  if (listening_) rr::World::Current().Input().CancelCapture();
  listening_ = false;
  Status("Back to the game's controls");
  Refresh();
}

// In these four options entry 1 saves 1 and any other index saves 0. The value is only stored
// here, unlike the scale and palette below, which are also applied at once.
void ControlsPanel::Dropdown_SteeringAssist(int _index) { SavedProgress::SetInt("steeringAssist", _index == 1); }
void ControlsPanel::Dropdown_AutoThrottle(int _index) { SavedProgress::SetInt("autoThrottle", _index == 1); }
void ControlsPanel::Dropdown_BoostMode(int _index) { SavedProgress::SetInt("boostToggle", _index == 1); }
void ControlsPanel::Dropdown_HandbrakeMode(int _index) { SavedProgress::SetInt("handbrakeToggle", _index == 1); }

void ControlsPanel::Dropdown_UiScale(int _index) {
  if (_index < 0 || _index >= int(uiScaleSteps.size())) return;
  // The percentage is saved, not the index, so a saved size keeps its meaning if the list of steps
  // changes.
  SavedProgress::SetInt("uiScale", uiScaleSteps[size_t(_index)]);
  ApplySavedOptions();
}

void ControlsPanel::Dropdown_Palette(int _index) {
  SavedProgress::SetInt("colorBlindPalette", _index == 1);
  ApplySavedOptions();
}

void ControlsPanel::Reflect(rr::TypeBuilder<ControlsPanel>& t) {
  t.Field("rowTemplate", &ControlsPanel::rowTemplate)
      .Field("rowParent", &ControlsPanel::rowParent)
      .Field("statusLabel", &ControlsPanel::statusLabel)
      .Field("steeringAssistType", &ControlsPanel::steeringAssistType)
      .Field("autoThrottleType", &ControlsPanel::autoThrottleType)
      .Field("boostModeType", &ControlsPanel::boostModeType)
      .Field("handbrakeModeType", &ControlsPanel::handbrakeModeType)
      .Field("uiScaleType", &ControlsPanel::uiScaleType)
      .Field("paletteType", &ControlsPanel::paletteType)
      .Field("uiScaleSteps", &ControlsPanel::uiScaleSteps)
      .Field("window", &ControlsPanel::window)
      .Op("Open", &ControlsPanel::Open)
      .Op("Close", &ControlsPanel::Close)
      .Op("ResetToDefaults", &ControlsPanel::ResetToDefaults)
      .Op("Refresh", &ControlsPanel::Refresh)
      .Op("Dropdown_SteeringAssist", &ControlsPanel::Dropdown_SteeringAssist)
      .Op("Dropdown_AutoThrottle", &ControlsPanel::Dropdown_AutoThrottle)
      .Op("Dropdown_BoostMode", &ControlsPanel::Dropdown_BoostMode)
      .Op("Dropdown_HandbrakeMode", &ControlsPanel::Dropdown_HandbrakeMode)
      .Op("Dropdown_UiScale", &ControlsPanel::Dropdown_UiScale)
      .Op("Dropdown_Palette", &ControlsPanel::Dropdown_Palette);
}
