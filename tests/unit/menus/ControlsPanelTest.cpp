// The controls panel over the game's control table: a row per action; a slot takes the next
// key (a key slot) or controller control (a controller slot), swapping with the action that had
// it and saying so, Escape letting the slot go; reset brings the table back; the assists and
// display options are saved and the UI scale and palette act at once; closed with the settings
// around it, it is closed when they open again.
#include "core/SavedProgress.hpp"
#include "menus/ControlsPanel.hpp"
#include "platform/engine/core/InputState.hpp"
#include "platform/engine/core/Screen.hpp"
#include "platform/engine/scene/ControlTable.hpp"
#include "platform/engine/ui/Canvas.hpp"
#include "platform/engine/ui/PaletteTint.hpp"
#include "platform/engine/ui/UiRect.hpp"
#include "support/TestWorld.hpp"

#include <gtest/gtest.h>

namespace rr::test {
namespace {

class ControlsPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<std::string> errors;
    ASSERT_TRUE(t.LoadScene(R"({ "objects": [ { "name": "Canvas", "components": [ { "type": "Canvas" } ],
        "children": [ { "id": "settings", "name": "Settings", "rect": { "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
          "children": [ { "prefab": "prefabs/ui/controls_panel.json", "id": "cp", "name": "ControlsPanel",
                          "active": false } ] } ] } ] })",
                            &errors))
        << errors[0];
    panel = t.Find("Canvas/Settings/ControlsPanel")->GetComponent<ControlsPanel>();
    panel->Open();
    t.Step(1);
  }
  void Tap(const char* control) {
    t.world().Input().QueuePress(control);
    t.Step(1);
    t.world().Input().QueueRelease(control);
    t.Step(1);
  }
  std::string Slot(const std::string& action, const char* slot) {
    return t.LabelText("Canvas/Settings/ControlsPanel/Window/Rows/" + action + "/" + slot + "/Caption");
  }
  bool ClickSlot(const std::string& action, const char* slot) {
    return t.Click("Canvas/Settings/ControlsPanel/Window/Rows/" + action + "/" + slot);
  }
  std::string Status() { return t.LabelText("Canvas/Settings/ControlsPanel/Window/Status"); }

  TestWorld t;
  ControlsPanel* panel = nullptr;
};

TEST_F(ControlsPanelTest, EveryActionHasARowShowingItsControls) {
  const ControlTable& table = ControlTable::Of(t.world());
  ASSERT_FALSE(table.Table().empty());
  for (const ControlBinding& b : table.Table()) {
    ASSERT_NE(t.Find("Canvas/Settings/ControlsPanel/Window/Rows/" + b.action), nullptr) << b.action;
    EXPECT_EQ(Slot(b.action, "Key0"), b.keys.empty() ? "-" : b.keys[0]) << b.action;
    EXPECT_EQ(Slot(b.action, "Pad0"), b.pad.empty() ? "-" : b.pad[0]) << b.action;
  }
  EXPECT_EQ(Slot("throttle", "Key1"), "Up");
  EXPECT_EQ(Slot("pause", "Pad1"), "-");
}

TEST_F(ControlsPanelTest, ASlotTakesTheNextControlOfItsKindAndSwapsWithItsOwner) {
  ASSERT_TRUE(ClickSlot("spin", "Key0"));
  EXPECT_EQ(Status(), "Press a key for spin (Escape cancels)");
  EXPECT_EQ(Slot("spin", "Key0"), "...");
  Tap("E");
  EXPECT_EQ(Status(), "spin: E (swapped: nos now has Q)");
  EXPECT_EQ(Slot("spin", "Key0"), "E");
  EXPECT_EQ(Slot("nos", "Key0"), "Q");
  EXPECT_EQ(t.world().Input().KeysFor("spin")[0], "E");

  // A key for a controller slot is not taken: the slot keeps waiting for a controller control.
  ASSERT_TRUE(ClickSlot("nos", "Pad1"));
  Tap("J");
  EXPECT_EQ(Status(), "J is a key: press a controller control for nos (Escape cancels)");
  EXPECT_TRUE(t.world().Input().Capturing());
  Tap("PadA");
  EXPECT_EQ(Status(), "nos: PadA (moved from throttle)");
  EXPECT_EQ(Slot("throttle", "Pad1"), "-");
  EXPECT_EQ(Slot("nos", "Pad1"), "PadA");

  // Escape lets the slot go and changes nothing.
  ASSERT_TRUE(ClickSlot("brake", "Key0"));
  Tap("Escape");
  EXPECT_EQ(Status(), "Cancelled");
  EXPECT_EQ(Slot("brake", "Key0"), "S");
  EXPECT_TRUE(t.Find("Canvas/Settings/ControlsPanel")->ActiveInHierarchy());

  ASSERT_TRUE(t.Click("Canvas/Settings/ControlsPanel/Window/ResetButton"));
  EXPECT_EQ(Slot("spin", "Key0"), "Q");
  EXPECT_EQ(Slot("nos", "Pad1"), "-");
  EXPECT_EQ(Slot("throttle", "Pad1"), "PadA");
  EXPECT_TRUE(ControlTable::Of(t.world()).IsDefault());
}

TEST_F(ControlsPanelTest, TheOptionsAreSavedAndTheScaleAndPaletteActAtOnce) {
  panel->steeringAssistType->SetValue(1);
  panel->autoThrottleType->SetValue(1);
  panel->boostModeType->SetValue(1);
  panel->handbrakeModeType->SetValue(1);
  panel->uiScaleType->SetValue(5);
  panel->paletteType->SetValue(1);
  for (const char* key : {"steeringAssist", "autoThrottle", "boostToggle", "handbrakeToggle", "colorBlindPalette"})
    EXPECT_EQ(SavedProgress::GetInt(key), 1) << key;
  EXPECT_EQ(SavedProgress::GetInt("uiScale"), 200);
  EXPECT_EQ(float(Canvas::uiScale), 2.0f);
  EXPECT_EQ(int(PaletteTint::palette), 1);
  // At twice the size the window shrinks to fit the half-as-large canvas, the scale in reach.
  t.Step(1);
  const Rect window = t.Find("Canvas/Settings/ControlsPanel/Window")->GetComponent<UiRect>()->ScreenRect();
  const Rect scale = t.Find("Canvas/Settings/ControlsPanel/Window/UiScale")->GetComponent<UiRect>()->ScreenRect();
  EXPECT_GE(window.x, 0);
  EXPECT_LE(window.xMax(), float(Screen::Width()));
  EXPECT_GE(window.y, 0);
  EXPECT_LE(window.yMax(), float(Screen::Height()));
  EXPECT_LE(scale.xMax(), float(Screen::Width()));
  panel->uiScaleType->SetValue(0);
  EXPECT_EQ(float(Canvas::uiScale), 0.75f);
  t.Step(1);
  EXPECT_NEAR(t.Find("Canvas/Settings/ControlsPanel/Window")->GetComponent<UiRect>()->ScreenRect().width,
              panel->window->GetComponent<UiRect>()->sizeDelta.x * 0.75f * float(Screen::Height()) / 1080, 0.01f)
      << "it never grows";

  // Closed with the settings around it, it shows the saved choices when opened again, and the
  // settings reopen on their own page.
  panel->Close();
  panel->Open();
  EXPECT_EQ(panel->uiScaleType->value, 0);
  EXPECT_EQ(panel->paletteType->value, 1);
  SceneObject* settings = t.Find("Canvas/Settings");
  settings->SetActive(false);
  settings->SetActive(true);
  EXPECT_FALSE(panel->Owner().ActiveSelf());
}

}  // namespace
}  // namespace rr::test
