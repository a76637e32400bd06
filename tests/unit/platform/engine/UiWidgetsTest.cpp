// UI controls driven through the pointer and through their operations: a slider set by
// pressing along it, a drop-down's caption and change event, a text field's length limit and
// on-screen keyboard, and an image's fill amount.
#include "Probes.hpp"
#include "platform/engine/ui/Dropdown.hpp"
#include "platform/engine/ui/Image.hpp"
#include "platform/engine/ui/OnScreenKeyboard.hpp"
#include "platform/engine/ui/Slider.hpp"
#include "platform/engine/ui/TextField.hpp"
#include "platform/engine/ui/UiEventSystem.hpp"
#include "support/TestWorld.hpp"

#include <gtest/gtest.h>

namespace rr::test {
namespace {

// Drives UI controls in a scene built from JSON and checks both their state and the change events
// they send. The scene binds the onChange of the slider, drop-down and text field to a Listener
// operation by name, so an event goes from the control through that binding to the listener, which
// adds a line of text to heard. The tests act through pointer clicks, direct method calls and
// operations called by name, then compare heard as a whole, so a missing, extra or reordered event
// fails them.
class Listener : public Component {
 public:
  std::vector<std::string> heard;
  // Four characters are enough for the values used here: 0.25 prints as "0.250000" and is kept as
  // "0.25".
  void OnFloat(float v) { heard.push_back("float " + std::to_string(v).substr(0, 4)); }
  void OnInt(int v) { heard.push_back("int " + std::to_string(v)); }
  void OnText(std::string s) { heard.push_back("text " + s); }
  // These names must match the "call" entries in the scene text, which is how the bindings find
  // the methods.
  static void Reflect(TypeBuilder<Listener>& t) {
    t.Op("OnFloat", &Listener::OnFloat).Op("OnInt", &Listener::OnInt).Op("OnText", &Listener::OnText);
  }
};

class UiWidgetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Has to come before LoadScene, because the scene names this type in its components and
    // bindings.
    TypeRegistry::Instance().Add<Listener>("Listener");
    std::vector<std::string> errors;
    ASSERT_TRUE(t.LoadScene(R"({ "objects": [
      { "id": "ear", "name": "Ear", "components": [ { "type": "Listener" } ] },
      { "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
        { "name": "Volume", "rect": { "sizeDelta": [400, 40] }, "components": [ { "type": "Image" },
          { "type": "Slider", "fields": { "value": 0.8, "onChange": [
            { "target": "ear", "type": "Listener", "call": "OnFloat", "dynamic": true } ] } } ] },
        { "id": "caption", "name": "Caption", "rect": { "anchoredPosition": [0, 200] }, "components": [ { "type": "Text" } ] },
        { "name": "Quality", "rect": { "anchoredPosition": [0, 300] }, "components": [ { "type": "Image" },
          { "type": "Dropdown", "fields": { "options": [ { "text": "Low" }, { "text": "Medium" }, { "text": "High" } ],
            "caption": { "ref": "caption" },
            "onChange": [ { "target": "ear", "type": "Listener", "call": "OnInt", "dynamic": true } ] } } ] },
        { "name": "Name", "rect": { "anchoredPosition": [0, -300] }, "components": [ { "type": "Image" },
          { "type": "TextField", "fields": { "maxLength": 5, "label": { "ref": "shown" }, "placeholder": { "ref": "hint" },
            "onChange": [ { "target": "ear", "type": "Listener", "call": "OnText", "dynamic": true } ] } } ],
          "children": [
            { "id": "shown", "name": "Shown", "components": [ { "type": "Text" } ] },
            { "id": "hint", "name": "Hint", "components": [ { "type": "Text", "fields": { "text": "Your name" } } ] } ] } ] } ] })",
                            &errors))
        << (errors.empty() ? "" : errors[0]);
    ear = t.Find("Ear")->GetComponent<Listener>();
  }
  TestWorld t;
  Listener* ear = nullptr;
};

TEST_F(UiWidgetsTest, SliderFollowsThePointerAndReportsChanges) {
  auto* slider = t.Find("Canvas/Volume")->GetComponent<Slider>();
  // The slider is 400 wide and centred on x = 960, so its left edge is at 760. The press at 860 is
  // 100 along, and 100 / 400 gives 0.25.
  UiEventSystem::Of(t.world()).QueueClick({960 - 200 + 100, 540});  // a quarter along
  t.Step(1);
  EXPECT_FLOAT_EQ(slider->value, 0.25f);
  slider->SetValue(7);  // clamped
  slider->SetValue(1);  // no change: no event
  slider->integersOnly = true;
  slider->max = 10;
  // The range was raised to 10 first; under the earlier maximum of 1 the value would be clamped.
  // Here 3.6 rounds to 4.
  slider->SetValue(3.6f);
  EXPECT_EQ(slider->value, 4);
  // Loading the scene with 0.8 and writing integersOnly and max add no lines of their own.
  EXPECT_EQ(ear->heard, (std::vector<std::string>{"float 0.25", "float 1.00", "float 4.00"}));
}

TEST_F(UiWidgetsTest, DropdownShowsTheChosenOptionAndReportsChanges) {
  auto* dd = t.Find("Canvas/Quality")->GetComponent<Dropdown>();
  EXPECT_EQ(t.LabelText("Canvas/Caption"), "Low");
  EXPECT_TRUE(t.Click("Canvas/Quality"));
  EXPECT_TRUE(dd->IsOpen());
  dd->Choose(2);
  EXPECT_FALSE(dd->IsOpen());
  EXPECT_EQ(t.LabelText("Canvas/Caption"), "High");
  dd->value = 1;  // written directly: shown only after a refresh
  EXPECT_EQ(t.LabelText("Canvas/Caption"), "High");
  t.world().Call(*dd, "RefreshCaption");
  EXPECT_EQ(t.LabelText("Canvas/Caption"), "Medium");
  // There are three options, so 9 is clamped to the last index, 2. The value was 1 just before, so
  // this counts as a change.
  dd->SetValue(9);
  EXPECT_EQ(dd->value, 2);
  // The first line comes from Choose(2), the second from SetValue(9). The direct write of 1 and
  // the caption refresh send nothing.
  EXPECT_EQ(ear->heard, (std::vector<std::string>{"int 2", "int 2"}));
}

TEST_F(UiWidgetsTest, TextFieldLimitsCharactersAndOpensTheKeyboard) {
  auto* field = t.Find("Canvas/Name")->GetComponent<TextField>();
  // The placeholder shows while the text is empty and is switched off once something is typed.
  EXPECT_TRUE(t.Find("Canvas/Name/Hint")->GetComponent<Text>()->Enabled());
  EXPECT_TRUE(t.Click("Canvas/Name"));
  EXPECT_TRUE(field->IsFocused());
  EXPECT_EQ(UiEventSystem::SelectedObject(), t.Find("Canvas/Name"));
  EXPECT_TRUE(OnScreenKeyboard::Get().IsVisible());
  field->Type("Zoë");
  // "Zoë" is three characters but four bytes in UTF-8. Two more characters fit, so "Ka" is added
  // and "t" dropped; a limit in bytes would have stopped at "ZoëK".
  field->Type("Kat");  // cut at five characters, not bytes
  EXPECT_EQ(field->text, "ZoëKa");
  EXPECT_EQ(t.LabelText("Canvas/Name"), "ZoëKa");
  EXPECT_EQ(t.LabelText("Canvas/Name/Shown"), "ZoëKa");
  EXPECT_FALSE(t.Find("Canvas/Name/Hint")->GetComponent<Text>()->Enabled());
  field->Backspace();
  field->Backspace();
  // The third call removes "ë" whole, both of its bytes, leaving valid text.
  field->Backspace();
  EXPECT_EQ(field->text, "Zo");
  field->Submit();
  EXPECT_EQ(OnScreenKeyboard::Get().status, KeyboardStatus::Done);
  // One event for each Type or Backspace call, carrying the full text after the edit. Submit adds
  // none.
  EXPECT_EQ(ear->heard, (std::vector<std::string>{"text Zoë", "text ZoëKa", "text ZoëK", "text Zoë", "text Zo"}));

  OnScreenKeyboard* kb = OnScreenKeyboard::Open("", KeyboardLayout::NumberPad);
  // Writing through the returned pointer shows up in Get(), so both reach the same keyboard.
  kb->text = "12";
  EXPECT_EQ(OnScreenKeyboard::Get().text, "12");
  EXPECT_EQ(kb->layout, KeyboardLayout::NumberPad);
}

TEST_F(UiWidgetsTest, FillAmountStaysBetweenZeroAndOne) {
  auto* img = t.Find("Canvas/Volume")->GetComponent<Image>();
  EXPECT_EQ(img->ShownFill(), 1);
  img->fillMethod = FillMethod::Horizontal;
  // A direct write bypasses the setter, so ShownFill has to limit the value itself when it is
  // read.
  img->fillAmount = 1.7f;
  EXPECT_EQ(img->ShownFill(), 1);
  t.world().Call(*img, "SetFillAmount", OpArg::Float(0.35f));
  EXPECT_FLOAT_EQ(img->ShownFill(), 0.35f);
  // The setter limits the stored field too, not just the value shown.
  img->SetFillAmount(-2);
  EXPECT_EQ(img->fillAmount, 0);
}

}  // namespace
}  // namespace rr::test
