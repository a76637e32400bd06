// The message pop-up's timed display, the dialog's replaced button listeners, the panel guard.
#include "menus/DialogBoxManager.hpp"
#include "menus/InstructionsPopupManager.hpp"
#include "menus/Onenable.hpp"
#include "platform/engine/ui/Button.hpp"
#include "support/TestWorld.hpp"

#include <gtest/gtest.h>

namespace {

using rr::test::TestWorld;

class PopupsTest : public ::testing::Test {
 protected:
  TestWorld t{rr::test::TestWorldOptions{.realAssets = false}};
};

// Typing takes 0.05 s a character. "Hi" would close after 0.1 + 1 = 1.1 s; the second message,
// sent at 0.5 s, closes 0.35 + 1 = 1.35 s after its own start.
TEST_F(PopupsTest, ASecondMessageHalfASecondLaterStopsTheFirstAndHidesThePopupOnce) {
  ASSERT_TRUE(t.LoadScene(R"({ "objects": [ { "name": "Popup", "components": [ { "type": "PanelManager" },
      { "type": "InstructionsPopupManager", "fields": { "panelAnimator": { "ref": "popup" }, "text": { "ref": "msg" },
        "instructionTime": 1 } } ], "id": "popup", "children": [
      { "id": "msg", "name": "Message", "active": false, "components": [ { "type": "Text", "fields": { "text": "authored" } },
        { "type": "TextEffects", "fields": { "effectType": "Typing" } } ] } ] } ] })"));
  t.Step(1);
  EXPECT_EQ(t.LabelText("Popup/Message"), "");  // emptied when the pop-up starts
  auto* popup = t.Find("Popup")->GetComponent<InstructionsPopupManager>();

  popup->ShowInstructions("Hi");  // on its own it would close 0.1 + 1 s later
  EXPECT_TRUE(t.Find("Popup/Message")->ActiveSelf());
  t.Advance(0.5);
  popup->ShowInstructions("Go now!");  // 7 characters: 0.35 s of typing, then 1 s, then 0.8 s
  EXPECT_FLOAT_EQ(popup->GetInstructionTime(), 0.35f);
  // Now 1.5 s after the first message, past its closing time of 1.1 s, so a count of 0 shows that
  // its timer was stopped.
  t.Advance(1.0);
  EXPECT_EQ(t.log().Count("animating out"), 0);
  EXPECT_EQ(t.LabelText("Popup/Message"), "Go now!");
  // 1.4 s after the second message, just past its closing time of 1.35 s.
  t.Advance(0.4);
  EXPECT_EQ(t.log().Count("animating out"), 1);
  // Its panel is the pop-up itself: closing the panel hides the pop-up and clears the message.
  EXPECT_FALSE(t.Find("Popup")->ActiveSelf());
  EXPECT_FALSE(t.Find("Popup/Message")->ActiveSelf());
  EXPECT_EQ(t.LabelText("Popup/Message"), "");
  // Shown again and left for 3 s, longer than the closing delay of 0.8 s, so a timer left over
  // from the earlier run would hide it or log a second closing.
  t.Find("Popup")->SetActive(true);
  t.Advance(3);
  EXPECT_EQ(t.log().Count("animating out"), 1);
  EXPECT_TRUE(t.Find("Popup")->ActiveSelf());
  EXPECT_EQ(t.LabelText("Popup/Message"), "");
}

// The panel is an object apart from the pop-up here, so closing it does not hide the pop-up, which
// has to wait out the 0.8 s by itself.
TEST_F(PopupsTest, APopupWithASeparatePanelHidesItself0Point8SecondsAfterClosingIt) {
  ASSERT_TRUE(
      t.LoadScene(R"({ "objects": [ { "id": "frame", "name": "Frame", "components": [ { "type": "PanelManager" } ] },
      { "name": "Popup", "components": [
      { "type": "InstructionsPopupManager", "fields": { "panelAnimator": { "ref": "frame" }, "text": { "ref": "msg" },
        "instructionTime": 1 } } ], "children": [
      { "id": "msg", "name": "Message", "active": false, "components": [ { "type": "Text" },
        { "type": "TextEffects", "fields": { "effectType": "Typing" } } ] } ] } ] })"));
  t.Step(1);
  auto* popup = t.Find("Popup")->GetComponent<InstructionsPopupManager>();
  popup->ShowInstructions("Hi");  // 0.1 s of typing, then 1 s
  // Just past 0.1 + 1 = 1.1 s, when the panel closes.
  t.Advance(1.12);
  EXPECT_EQ(t.log().Count("animating out"), 1);
  EXPECT_FALSE(t.Find("Frame")->ActiveSelf());
  // 1.82 s in all, still short of 1.1 + 0.8 = 1.9 s, so the message is still there; the next 0.12
  // s pass that mark.
  t.Advance(0.7);
  EXPECT_TRUE(t.Find("Popup")->ActiveSelf());
  EXPECT_EQ(t.LabelText("Popup/Message"), "Hi");
  t.Advance(0.12);
  EXPECT_FALSE(t.Find("Popup")->ActiveSelf());
  EXPECT_FALSE(t.Find("Popup/Message")->ActiveSelf());
  EXPECT_EQ(t.LabelText("Popup/Message"), "");
}

// Both callbacks record their run in order, so adding a listener instead of replacing it would
// give "first" and "second" from a single click.
TEST_F(PopupsTest, SettingAButtonAgainReplacesItsCallback) {
  ASSERT_TRUE(
      t.LoadScene(R"({ "objects": [ { "name": "Dialog", "components": [ { "type": "DialogBoxManager", "fields": {
        "dialogBox": { "ref": "box" }, "titleText": { "ref": "title" },
        "GreenButton": { "Button": { "ref": "green" }, "ButtonTitle": { "ref": "caption" } } } } ] },
      { "id": "box", "name": "Box", "active": false, "components": [ { "type": "PanelManager" } ], "children": [
        { "id": "title", "name": "Title", "components": [ { "type": "Text" } ] },
        { "id": "green", "name": "Green", "active": false, "components": [ { "type": "Image" }, { "type": "Button" } ],
          "children": [ { "id": "caption", "name": "Caption", "components": [ { "type": "Text" } ] } ] } ] } ] })"));
  auto* dialog = t.Find("Dialog")->GetComponent<DialogBoxManager>();
  std::vector<std::string> ran;
  // The title and the button are set while the box is still inactive; ShowDialog then shows them
  // as set.
  dialog->SetDialogueTitle("Quit?");
  dialog->SetGreenButton("Yes", [&] { ran.push_back("first"); });
  dialog->SetGreenButton("Sure", [&] { ran.push_back("second"); });
  dialog->ShowDialog();
  EXPECT_TRUE(t.Find("Box")->ActiveSelf());
  EXPECT_TRUE(t.Find("Box/Green")->ActiveSelf());
  EXPECT_EQ(t.LabelText("Box/Title"), "Quit?");
  // The caption is replaced along with the callback.
  EXPECT_EQ(t.LabelText("Box/Green/Caption"), "Sure");
  t.Find("Box/Green")->GetComponent<rr::Button>()->Click();
  EXPECT_EQ(ran, (std::vector<std::string>{"second"}));
  dialog->CloseDialog();  // closing the dialog's panel hides it
  EXPECT_FALSE(t.Find("Box")->ActiveSelf());
}

// Covers the moment the guard is switched on, the frames while it is active, and its end once it
// is switched off.
TEST_F(PopupsTest, OnenableKeepsItsMainPanelHidden) {
  ASSERT_TRUE(t.LoadScene(R"({ "objects": [ { "id": "main", "name": "Main" },
      { "name": "Panel", "active": false, "components": [ { "type": "Onenable", "fields": { "mainPanel": { "ref": "main" } } } ] } ] })"));
  EXPECT_TRUE(t.Find("Main")->ActiveSelf());
  t.Find("Panel")->SetActive(true);
  EXPECT_FALSE(t.Find("Main")->ActiveSelf());
  // Switched on again from outside: the guard hides it within one step, so it acts during updates
  // and not only when enabled.
  t.Find("Main")->SetActive(true);
  t.Step(1);
  EXPECT_FALSE(t.Find("Main")->ActiveSelf());
  // An inactive guard gets no updates, so the main panel now stays visible.
  t.Find("Panel")->SetActive(false);
  t.Find("Main")->SetActive(true);
  t.Step(1);
  EXPECT_TRUE(t.Find("Main")->ActiveSelf());
}

}  // namespace
