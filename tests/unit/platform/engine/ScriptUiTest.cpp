// Scripts driving the UI as a player would: a drag moves a slider through the mouse, and a
// click makes the button the selected object before its handlers run, so a handler shared by
// several buttons can tell which one was pressed.
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/scene/Script.hpp"
#include "platform/engine/scene/ScriptRunner.hpp"
#include "platform/engine/ui/UiEventSystem.hpp"
#include "support/TestWorld.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace rr::test {
namespace {

class Recorder : public Component {
 public:
  std::vector<float> values;
  std::vector<SceneObject*> selected;  // the UI's selection when a button's handler ran
  std::vector<std::string> marks;
  void OnValue(float v) {
    values.push_back(v);
    marks.push_back("value");
  }
  void NoteSelected() { selected.push_back(UiEventSystem::SelectedObject()); }
  void Mark() { marks.push_back("mark"); }
  static void Reflect(TypeBuilder<Recorder>& t) {
    t.Op("OnValue", &Recorder::OnValue).Op("NoteSelected", &Recorder::NoteSelected).Op("Mark", &Recorder::Mark);
  }
};

// 1920 x 1080, so canvas units are pixels: the slider spans x 760..1160 at y 540, the rows
// sit at y 340, 440 and 540 from the top (a script's points count from the top-left).
constexpr const char* kScene = R"json({ "objects": [
  { "id": "rec", "name": "Recorder", "components": [ { "type": "Recorder" } ] },
  { "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
    { "name": "Volume", "rect": { "sizeDelta": [400, 40] }, "components": [ { "type": "Image" },
      { "type": "Slider", "fields": { "value": 0.5, "onChange": [
        { "target": "rec", "type": "Recorder", "call": "OnValue", "dynamic": true } ] } } ] },
    { "name": "List", "rect": { "anchoredPosition": [600, 0], "sizeDelta": [300, 400] }, "children": [
      { "name": "Row(copy)", "rect": { "anchoredPosition": [0, 200], "sizeDelta": [300, 80] },
        "components": [ { "type": "Image" }, { "type": "Button", "fields": { "onClick": [
          { "target": "rec", "type": "Recorder", "call": "NoteSelected" } ] } } ] },
      { "name": "Row(copy)", "rect": { "anchoredPosition": [0, 100], "sizeDelta": [300, 80] },
        "components": [ { "type": "Image" }, { "type": "Button", "fields": { "onClick": [
          { "target": "rec", "type": "Recorder", "call": "NoteSelected" } ] } } ],
        "children": [ { "name": "Caption", "rect": { "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
                        "components": [ { "type": "Text", "fields": { "text": "Two" } } ] } ] },
      { "name": "Row(copy)", "rect": { "anchoredPosition": [0, 0], "sizeDelta": [300, 80] },
        "components": [ { "type": "Image" }, { "type": "Button", "fields": { "onClick": [
          { "target": "rec", "type": "Recorder", "call": "NoteSelected" } ] } } ] } ] } ] } ] })json";

class ScriptUiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TypeRegistry::Instance().Add<Recorder>("Recorder");
    std::vector<std::string> errors;
    ASSERT_TRUE(t.LoadScene(kScene, &errors)) << (errors.empty() ? "" : errors[0]);
    rec = t.Find("Recorder")->GetComponent<Recorder>();
    for (SceneObject* row : t.Find("Canvas/List")->transform.Children()) rows.push_back(row);
  }
  // Runs the script as the program does, with clicks through the UI's hit test.
  void Run(const std::string& text) {
    Script script;
    std::vector<std::string> errors;
    ASSERT_TRUE(Script::Parse(text, "ui.txt", script, errors)) << errors[0];
    ScriptRunner r(t.world(), std::move(script));
    r.out = [](const std::string&) {};
    r.click = [this](SceneObject& o, std::string& why) { return UiEventSystem::Of(t.world()).ClickObject(o, why); };
    for (int f = 0; f < 1000 && !r.Finished() && !r.Failed(); ++f) {
      r.BeforeFrame();
      t.Step();
    }
    EXPECT_FALSE(r.Failed()) << r.Failure();
  }
  TestWorld t;
  Recorder* rec = nullptr;
  std::vector<SceneObject*> rows;
};

TEST_F(ScriptUiTest, ADragMovesASliderAlongThePointer) {
  Run("drag 800,540 1060,540 0.1\ncall Recorder Recorder Mark\n");
  // Pressed a tenth of the way along, dragged to three quarters in 20 ms steps; the next step
  // runs after the release.
  ASSERT_FALSE(rec->values.empty());
  EXPECT_FLOAT_EQ(rec->values.front(), 0.1f);
  EXPECT_FLOAT_EQ(rec->values.back(), 0.75f);
  for (size_t i = 1; i < rec->values.size(); ++i) EXPECT_GT(rec->values[i], rec->values[i - 1]);
  EXPECT_GT(rec->values.size(), 2u);  // values along the way, not only the two ends
  EXPECT_EQ(rec->marks.back(), "mark");
  EXPECT_EQ(std::count(rec->marks.begin(), rec->marks.end(), "mark"), 1);
}

TEST_F(ScriptUiTest, AClickSelectsTheButtonBeforeItsHandlersRun) {
  struct Case {
    const char* script;
    std::vector<int> rowsSelected;  // which row was selected in each handler call
  };
  const Case cases[] = {
      {"click Canvas/List/Row(copy)[2]\nwait 0.02\nclick Canvas/List/Row(copy)[0]\nwait 0.02\n", {2, 0}},
      {"click Canvas/List/Row(copy)[1]/Caption\nwait 0.02\n", {1}},  // the label's button
      {"drag 1560,440 1560,440 0\n", {1}},                           // a press and release by the mouse
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    rec->selected.clear();
    Run(c.script);
    std::vector<SceneObject*> want;
    for (int i : c.rowsSelected) want.push_back(rows[size_t(i)]);
    EXPECT_EQ(rec->selected, want);
  }
}

}  // namespace
}  // namespace rr::test
