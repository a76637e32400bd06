// UI hit tests and clicks: overlapping rectangles, inactive parents, raycast targets,
// non-interactable and covered buttons, world-space canvases, scroll-view clipping, the
// selected object and real mouse and touch input.
#include "Probes.hpp"
#include "platform/engine/ui/Button.hpp"
#include "platform/engine/ui/ScrollView.hpp"
#include "platform/engine/ui/Slider.hpp"
#include "platform/engine/ui/UiEventSystem.hpp"
#include "platform/engine/ui/UiRect.hpp"
#include "support/TestWorld.hpp"

#include <gtest/gtest.h>

namespace rr::test {
namespace {

// 1920 x 1080, so canvas units are pixels. Each button adds its own amount to the counter.
constexpr const char* kScene = R"({ "objects": [
  { "id": "counter", "name": "Counter", "components": [ { "type": "Counter" } ] },
  { "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
    { "name": "Back", "rect": { "sizeDelta": [800, 600] }, "components": [ { "type": "Image" } ] },
    { "name": "A", "rect": { "anchoredPosition": [-200, 0], "sizeDelta": [200, 100] },
      "components": [ { "type": "Image" }, { "type": "Button", "fields": { "onClick": [
        { "target": "counter", "type": "Counter", "call": "Add", "arg": 1 } ] } } ] },
    { "name": "B", "rect": { "anchoredPosition": [-150, 0], "sizeDelta": [200, 100] },
      "components": [ { "type": "Image" }, { "type": "Button", "fields": { "onClick": [
        { "target": "counter", "type": "Counter", "call": "Add", "arg": 10 } ] } } ] },
    { "name": "Locked", "rect": { "anchoredPosition": [200, 0], "sizeDelta": [200, 100] },
      "components": [ { "type": "Image" }, { "type": "Button", "fields": { "interactable": false, "onClick": [
        { "target": "counter", "type": "Counter", "call": "Add", "arg": 100 } ] } } ] },
    { "name": "Panel", "active": false, "children": [
      { "name": "Hidden", "rect": { "anchoredPosition": [0, 200], "sizeDelta": [200, 100] },
        "components": [ { "type": "Image" }, { "type": "Button", "fields": { "onClick": [
          { "target": "counter", "type": "Counter", "call": "Add", "arg": 1000 } ] } } ] } ] },
    { "name": "Under", "rect": { "anchoredPosition": [0, -200], "sizeDelta": [200, 100] },
      "components": [ { "type": "Image" }, { "type": "Button", "fields": { "onClick": [
        { "target": "counter", "type": "Counter", "call": "Add", "arg": 10000 } ] } } ] },
    { "name": "Glass", "rect": { "anchoredPosition": [0, -200], "sizeDelta": [200, 100] },
      "components": [ { "type": "Image", "fields": { "raycastTarget": false } } ] },
    { "name": "Labelled", "rect": { "anchoredPosition": [400, -200], "sizeDelta": [200, 100] },
      "components": [ { "type": "Image" }, { "type": "Button", "fields": { "onClick": [
        { "target": "counter", "type": "Counter", "call": "Add", "arg": 100000 } ] } } ],
      "children": [ { "name": "Caption", "rect": { "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
                      "components": [ { "type": "Text", "fields": { "text": "Go" } } ] } ] },
    { "name": "Covered", "rect": { "anchoredPosition": [-600, 300], "sizeDelta": [200, 100] },
      "components": [ { "type": "Image" }, { "type": "Button", "fields": { "onClick": [
        { "target": "counter", "type": "Counter", "call": "Add", "arg": 1000000 } ] } } ] },
    { "name": "Shield", "rect": { "anchoredPosition": [-600, 300], "sizeDelta": [300, 200] },
      "components": [ { "type": "Image" } ] } ] },
  { "name": "Overhead", "components": [ { "type": "Canvas", "fields": { "space": "World" } } ],
    "rect": { "sizeDelta": [1920, 1080] }, "children": [
      { "name": "Bar", "rect": { "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
        "components": [ { "type": "Image" }, { "type": "Button", "fields": { "onClick": [
          { "target": "counter", "type": "Counter", "call": "Add", "arg": 7 } ] } } ] } ] } ] })";

// Loads kScene afresh for each test, so the counter starts at zero and its digits show which
// buttons ran: 10 is B, 1000 is Hidden. The tests give points in pixels with y upwards from the
// lower-left corner; an element with default anchors at [-200, 0] has its centre at (760, 540).
class UiHitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Has to come before the load, because the scene names its component types by string and
    // Counter is one of the probes.
    RegisterProbes();
    std::vector<std::string> errors;
    // A failed ASSERT in SetUp keeps the test body from running, so no test goes on with a null
    // counter or ui. The conditional avoids reading errors[0] when the load failed without a
    // message.
    ASSERT_TRUE(t.LoadScene(kScene, &errors)) << (errors.empty() ? "" : errors[0]);
    counter = t.Find("Counter")->GetComponent<Counter>();
    ui = &UiEventSystem::Of(t.world());
  }
  // Path of the frontmost hit, whether or not it can take a click; an empty string means that
  // nothing was hit.
  std::string Top(Vec2 p) {
    auto hits = ui->HitTest(p);
    return hits.empty() ? "" : hits.front()->Path();
  }
  // Path of the object that a click at p would go to. It can differ from Top: over a caption it is
  // the button that holds the caption, and over a plain image it is empty.
  std::string Receiver(Vec2 p) {
    SceneObject* o = ui->ReceiverAt(p);
    return o ? o->Path() : "";
  }
  TestWorld t;
  // Points into the loaded scene, so a test that loads another scene has to fetch it again. ui
  // belongs to the world and stays usable.
  Counter* counter = nullptr;
  UiEventSystem* ui = nullptr;
};

TEST_F(UiHitTest, TopmostHitReceiverAndClickEffect) {
  struct Row {
    Vec2 at;
    const char* top;
    const char* receiver;
    int added;
  };
  // Back spans 560 to 1360 by 240 to 840, A spans x 660 to 860 and B x 710 to 910. So x = 700
  // meets A alone and x = 750 meets both.
  const Row rows[] = {
      {{700, 540}, "Canvas/A", "Canvas/A", 1},              // A alone
      {{750, 540}, "Canvas/B", "Canvas/B", 10},             // A and B overlap: the later sibling is on top
      {{1100, 540}, "Canvas/Locked", "Canvas/Locked", 0},   // not interactable: caught, nothing runs
      {{960, 740}, "Canvas/Back", "", 0},                   // the button of an inactive panel is not there
      {{960, 340}, "Canvas/Under", "Canvas/Under", 10000},  // the image above is no raycast target
      {{1360, 340}, "Canvas/Labelled/Caption", "Canvas/Labelled", 100000},  // the label's click reaches its button
      {{360, 840}, "Canvas/Shield", "", 0},                                 // a covered button is not reached
      {{560, 240}, "Canvas/Back", "", 0},                                   // lower-left corner is inside
      {{1360, 840}, "", "", 0},                                             // upper-right corner of Back is not
      {{100, 100}, "", "", 0},  // nothing (the world-space canvas is never hit)
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "at " << r.at.x << ", " << r.at.y);
    EXPECT_EQ(Top(r.at), r.top);
    EXPECT_EQ(Receiver(r.at), r.receiver);
    // The rows share one counter, so each is judged by its difference: the second row takes the
    // count from 1 to 11 and has added 10.
    int before = counter->count;
    // The click only waits in a queue here; the frame that follows delivers it, so the count must
    // be read after the step.
    ui->QueueClick(r.at);
    t.Step(1);
    EXPECT_EQ(counter->count - before, r.added);
  }
}

TEST_F(UiHitTest, ClickingObjectsByPathGoesThroughTheHitTest) {
  EXPECT_TRUE(t.Click("Canvas/B"));
  EXPECT_EQ(counter->count, 10);
  // The click goes to the centre of A at (760, 540), which B covers from x = 710, so B adds its 10
  // a second time.
  EXPECT_TRUE(t.Click("Canvas/A"));  // A's centre lies under B
  EXPECT_EQ(counter->count, 20);
  // True means that a click was delivered at the object's centre, not that its button ran: Shield
  // catches this one, Locked ignores the next, and the count stays at 20.
  EXPECT_TRUE(t.Click("Canvas/Covered"));
  EXPECT_TRUE(t.Click("Canvas/Locked"));
  EXPECT_EQ(counter->count, 20);
  EXPECT_TRUE(t.log().Contains("Click at (360, 840) reached Canvas/Shield"));

  std::string why;
  EXPECT_FALSE(t.Click("Canvas/Panel/Hidden", &why));
  EXPECT_EQ(why, "it is inactive");
  EXPECT_FALSE(t.Click("Overhead/Bar", &why));
  EXPECT_EQ(why, "it is on a world-space canvas");
  EXPECT_FALSE(t.Click("Counter", &why));
  EXPECT_EQ(why, "it is not on a canvas");
  // From here on A has no size, so later steps of this test cannot click it.
  t.Find("Canvas/A")->transform.SetLocalScale({0, 0, 0});
  EXPECT_FALSE(t.Click("Canvas/A", &why));
  EXPECT_EQ(why, "it has no area on screen");

  t.Find("Canvas/Panel")->SetActive(true);
  // The same path that was refused above now works, and 20 + 1000 gives 1020.
  EXPECT_TRUE(t.Click("Canvas/Panel/Hidden"));
  EXPECT_EQ(counter->count, 1020);
}

TEST_F(UiHitTest, AClickByPathFollowsAnElementThatMovesBeforeTheClick) {
  std::string why;
  UiRect* under = t.Find("Canvas/Under")->GetComponent<UiRect>();
  // Unlike t.Click, this only queues the click and runs no frame, which leaves room to move the
  // element first. The point is worked out when the frame runs: 960 + 600 and 540 - 400 give
  // (1560, 140).
  ASSERT_TRUE(ui->ClickObject(*t.Find("Canvas/Under"), why));
  under->SetAnchoredPosition({600, -400});  // moved on (a sliding panel) before the click lands
  t.Step(1);
  EXPECT_EQ(counter->count, 10000);
  EXPECT_TRUE(t.log().Contains("Click at (1560, 140) reached Canvas/Under"));

  // The request is still accepted, since the element is on screen at this moment. The miss shows
  // up one frame later, in the log and not in the return value.
  ASSERT_TRUE(ui->ClickObject(*t.Find("Canvas/Under"), why));
  under->SetAnchoredPosition({3000, 0});  // off the screen by then: nothing is clicked
  t.Step(1);
  EXPECT_EQ(counter->count, 10000);
  EXPECT_TRUE(t.log().Contains("Click on Canvas/Under missed: it has no area on screen"));
}

TEST_F(UiHitTest, SelectionAndPointerOverButton) {
  EXPECT_TRUE(t.Click("Canvas/Labelled/Caption"));
  ASSERT_NE(ui->Selected(), nullptr);
  EXPECT_EQ(ui->Selected()->Path(), "Canvas/Labelled");  // the button, not the label
  ui->QueueClick({960, 740});                            // on the background
  t.Step(1);
  // A click that no object receives clears the selection instead of leaving the old one.
  EXPECT_EQ(UiEventSystem::SelectedObject(), nullptr);

  EXPECT_TRUE(ui->IsOverButton({1360, 340}));
  EXPECT_FALSE(ui->IsOverButton({960, 740}));
  // ReceiverAt finds nothing at this same point because Shield is on top; IsOverButton also counts
  // buttons further down.
  EXPECT_TRUE(ui->IsOverButton({360, 840}));  // the covered button is under the pointer too
  t.world().Input().QueueMouseMove({700, 540});
  // PointerOverButton takes no point but goes by the pointer, and the queued move reaches that
  // only with a frame.
  t.Step(1);
  EXPECT_TRUE(UiEventSystem::PointerOverButton());
}

TEST_F(UiHitTest, MouseAndTouchPressesReleaseAndTap) {
  InputState& in = t.world().Input();
  Button* a = t.Find("Canvas/A")->GetComponent<Button>();
  in.QueueMouseMove({700, 540});
  in.QueuePress("MouseLeft");
  t.Step(1);
  EXPECT_TRUE(a->IsPressed());
  EXPECT_TRUE(a->IsHovered());
  // The press alone marks the button as pressed; the click counts on the release.
  EXPECT_EQ(counter->count, 0);
  in.QueueRelease("MouseLeft");
  t.Step(1);
  EXPECT_FALSE(a->IsPressed());
  EXPECT_EQ(counter->count, 1);

  // Released elsewhere: no tap.
  in.QueuePress("MouseLeft");
  // The press above lands on A, where the pointer still rests from before. All three events fall
  // into one frame and are handled in the order queued, so the release happens at (100, 100), away
  // from A.
  in.QueueMouseMove({100, 100});
  in.QueueRelease("MouseLeft");
  t.Step(1);
  EXPECT_EQ(counter->count, 1);
  EXPECT_FALSE(a->IsHovered());

  // Two fingers at once, one tap each.
  in.QueueTouchBegin(3, {700, 540});
  in.QueueTouchBegin(4, {1360, 340});
  t.Step(1);
  in.QueueTouchEnd(3);
  in.QueueTouchEnd(4);
  t.Step(1);
  // The earlier 1, plus 1 from finger 3 on A and 100000 from finger 4 on Labelled. Each release is
  // matched to its own press by the finger's id.
  EXPECT_EQ(counter->count, 100002);
}

TEST_F(UiHitTest, ScrollViewClipsItsContent) {
  ASSERT_TRUE(t.LoadScene(R"({ "objects": [
    { "id": "counter", "name": "Counter", "components": [ { "type": "Counter" } ] },
    { "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
      { "id": "view", "name": "View", "rect": { "sizeDelta": [400, 200] },
        "components": [ { "type": "Image" }, { "type": "ScrollView", "fields": { "content": { "ref": "list" } } } ],
        "children": [ { "id": "list", "name": "List",
                        "rect": { "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 600] },
          "children": [ { "name": "Item",
                          "rect": { "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "anchoredPosition": [0, -350], "sizeDelta": [200, 100] },
            "components": [ { "type": "Image" }, { "type": "Button", "fields": { "onClick": [
              { "target": "counter", "type": "Counter", "call": "Increment" } ] } } ] } ] } ] } ] } ] })"));
  // The load replaced the first scene and its counter with it, so the pointer from SetUp must be
  // renewed before it is read.
  counter = t.Find("Counter")->GetComponent<Counter>();
  // The item lies below the 200-unit viewport: its centre is at y = 640 - 350 = 290.
  EXPECT_EQ(Top({960, 290}), "");
  std::string why;
  // Clipping does not refuse the click: the item is active and has an area, so the click is sent
  // to its centre, where it reaches nothing.
  EXPECT_TRUE(t.Click("Canvas/View/List/Item", &why));
  EXPECT_EQ(counter->count, 0);
  auto* view = t.Find("Canvas/View")->GetComponent<ScrollView>();
  EXPECT_NEAR(view->ScrollPosition().y, 1, 1e-5);  // shows the top
  // 250 of 600 units from the bottom, the item is centred in view at 0.375 of the 400-unit range.
  view->SetScrollPosition({0, 0.375f});
  // At 0.375, 150 of the 400 hidden units lie below the viewport, whose lower edge is at y = 440.
  // The item's centre, 250 units up the list, is thus drawn at 440 + 250 - 150 = 540.
  EXPECT_EQ(Top({960, 540}), "Canvas/View/List/Item");
  EXPECT_TRUE(t.Click("Canvas/View/List/Item"));
  EXPECT_EQ(counter->count, 1);
}

TEST_F(UiHitTest, ASliderWithoutGraphicsIsHitWhereTheRendererDrawsIt) {
  // This scene has no Counter, so the counter member must not be read in this test.
  ASSERT_TRUE(t.LoadScene(R"({ "objects": [ { "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
      { "name": "Window", "rect": { "sizeDelta": [800, 400] }, "components": [ { "type": "Image" } ], "children": [
        { "name": "Volume", "rect": { "sizeDelta": [300, 50] }, "components": [ { "type": "Slider" } ] } ] } ] } ] })"));
  EXPECT_EQ(Receiver({960, 540}), "Canvas/Window/Volume");
  // The slider is 300 wide about x = 960 and ends at 1110, so 1160 is past it but still within the
  // window, which ends at 1360.
  EXPECT_EQ(Top({960 + 200, 540}), "Canvas/Window");  // beside it: the window behind
  t.Find("Canvas/Window/Volume")->GetComponent<Slider>()->SetEnabled(false);
  // Disabling the component is enough to take the slider out of the hit test, although its object
  // stays active.
  EXPECT_EQ(Top({960, 540}), "Canvas/Window");
}

}  // namespace
}  // namespace rr::test
