// Every screen of the game at every UI scale the settings offer, on a 1280 x 720 window and a
// 16:9 4K screen: each screen is reached as a player reaches it (clicks from the menu, the level's
// own operations), then laid out at 75, 100, 150 and 200 % on both sizes and checked as a player
// would use it. Every text shown lies on screen and is at least a readable size (11 pixels of a
// 720-pixel-high screen, in proportion on a taller one); a control (button, dropdown, slider) a
// click can reach lies wholly on screen, inside the window it belongs to, and clear of every
// other such control; the controls a screen is for can be reached at all; the groups that keep to
// their own part of a screen (the HUD's corners, the menu's column and rows) stay apart. A
// control that a panel in front covers (the menu under the daily calendar) is not one the player
// can use and is left out.
#include "core/SavedProgress.hpp"
#include "gameplay/LevelManager.hpp"
#include "menus/LevelsUiManager.hpp"
#include "platform/engine/core/Screen.hpp"
#include "platform/engine/scene/SceneManager.hpp"
#include "platform/engine/ui/Canvas.hpp"
#include "platform/engine/ui/FitToArea.hpp"
#include "platform/engine/ui/Selectable.hpp"
#include "platform/engine/ui/Text.hpp"
#include "platform/engine/ui/UiEventSystem.hpp"
#include "platform/engine/ui/UiRect.hpp"
#include "support/TestWorld.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace rr::test {
namespace {

struct Size {
  int w, h;
};
constexpr Size kSizes[] = {{1280, 720}, {3840, 2160}};
constexpr float kScales[] = {0.75f, 1, 1.5f, 2};
constexpr float kReadablePixelsAt720 = 11;

bool Contains(const Rect& outer, const Rect& inner, float slack = 0.5f) {
  return inner.x >= outer.x - slack && inner.y >= outer.y - slack && inner.xMax() <= outer.xMax() + slack &&
         inner.yMax() <= outer.yMax() + slack;
}

bool IsWithin(const SceneObject* o, const SceneObject* ancestor) {
  for (; o; o = o->Parent())
    if (o == ancestor) return true;
  return false;
}

// A control a click at its centre reaches (not one under a panel in front of it).
bool Reachable(const Selectable& c, const Rect& r) {
  const SceneObject* hit = UiEventSystem::Current()->ReceiverAt({r.x + r.width / 2, r.y + r.height / 2});
  return hit && IsWithin(hit, &c.Owner());
}

// Grows the box round what an object and its active children with rectangles take on screen.
void Drawn(const SceneObject& o, Rect& box) {
  if (!o.ActiveInHierarchy()) return;
  if (o.GetComponent<UiRect>())
    if (const Rect r = UiRect::ScreenRectOf(o); r.width > 0 && r.height > 0)
      box = box.width > 0 ? Rect::FromCorners({std::min(box.x, r.x), std::min(box.y, r.y)},
                                              {std::max(box.xMax(), r.xMax()), std::max(box.yMax(), r.yMax())})
                          : r;
  for (const SceneObject* child : o.transform.Children()) Drawn(*child, box);
}

// What is wrong with the screen as laid out now, one line per fault.
std::vector<std::string> Faults(World& world, const std::vector<std::string>& needed) {
  std::vector<std::string> faults;
  const Rect screen = Screen::Full();
  std::vector<std::pair<const Selectable*, Rect>> usable;
  for (const Selectable* c : world.FindObjectsOfType<Selectable>()) {
    const Canvas* canvas = Canvas::RootOf(c->Owner());
    if (!c->IsActiveAndEnabled() || !canvas || !canvas->IsScreenSpace()) continue;
    const Rect r = UiRect::ScreenRectOf(c->Owner());
    if (r.width <= 0 || r.height <= 0) continue;
    const std::string path = c->Owner().Path();
    if (!Contains(screen, r)) {
      faults.push_back(path + " is off screen at " + r.ToText());
      continue;
    }
    if (!Reachable(*c, r)) continue;
    for (const SceneObject* p = c->Owner().Parent(); p; p = p->Parent())
      if (p->Name() == "Window" && !Contains(UiRect::ScreenRectOf(*p), r))
        faults.push_back(path + " sticks out of its window at " + r.ToText());
    for (const auto& [other, o] : usable) {
      if (IsWithin(&c->Owner(), &other->Owner()) || IsWithin(&other->Owner(), &c->Owner())) continue;
      const Rect both = r.Intersect(o);
      if (both.width > 0.5f && both.height > 0.5f) faults.push_back(path + " overlaps " + other->Owner().Path());
    }
    usable.push_back({c, r});
  }
  for (const std::string& path : needed) {
    const SceneObject* o = world.Find(path);
    bool found = false;
    for (const auto& [c, r] : usable) found = found || &c->Owner() == o;
    if (!found) faults.push_back(path + " cannot be reached");
  }
  // The groups that keep to their own part of a screen (a column, a corner, a top bar) never
  // grow into one another.
  // (A member's box is all it draws: a task list's rows hang below its header.)
  std::map<const SceneObject*, std::map<std::string, Rect>> groups;
  for (const FitToArea* fit : world.FindObjectsOfType<FitToArea>()) {
    if (!fit->IsActiveAndEnabled()) continue;
    Rect& box = groups[fit->Owner().Parent()][fit->group.empty() ? fit->Owner().Name() : fit->group];
    Drawn(fit->Owner(), box);
  }
  for (const auto& [parent, boxes] : groups)
    for (auto a = boxes.begin(); a != boxes.end(); ++a)
      for (auto b = std::next(a); b != boxes.end(); ++b) {
        const Rect both = a->second.Intersect(b->second);
        if (both.width > 0.5f && both.height > 0.5f)
          faults.push_back(parent->Path() + ": " + a->first + " runs into " + b->first);
      }
  // The top banner keeps its own size at every UI scale (640 x 100 units of a 1080-unit-high
  // screen, top centre); what keeps to a part of the screen stays clear of it.
  const float unit = float(Screen::Height()) / 1080;
  const Rect banner{float(Screen::Width()) / 2 - 320 * unit, float(Screen::Height()) - 100 * unit, 640 * unit, 100 * unit};
  for (const FitToArea* fit : world.FindObjectsOfType<FitToArea>()) {
    if (!fit->IsActiveAndEnabled()) continue;
    const Rect under = UiRect::ScreenRectOf(fit->Owner()).Intersect(banner);
    if (under.width > 0.5f && under.height > 0.5f) faults.push_back(fit->Owner().Path() + " runs under the top banner");
  }
  const float readable = kReadablePixelsAt720 * float(Screen::Height()) / 720;
  for (const Text* text : world.FindObjectsOfType<Text>()) {
    const Canvas* canvas = Canvas::RootOf(text->Owner());
    if (!text->IsActiveAndEnabled() || !canvas || !canvas->IsScreenSpace() || text->color.a <= 0.05f) continue;
    if (text->ShownText().empty()) continue;
    UiFrame f;
    if (!UiRect::FrameOf(text->Owner(), f) || f.CanvasRect().IsEmpty()) continue;
    if (const Rect r = UiRect::ScreenRectOf(text->Owner()); !Contains(screen, r))
      faults.push_back(text->Owner().Path() + " \"" + text->ShownText() + "\" runs off screen at " + r.ToText());
    const float px = float(text->fontSize) * f.scale.y * canvas->ScaleFactor();
    if (px < readable - 0.01f)
      faults.push_back(text->Owner().Path() + " \"" + text->ShownText() + "\" is " + std::to_string(px) + " px high");
  }
  return faults;
}

// Lays the screen out at every size and scale and reports each fault with where it showed.
void ExpectUsable(TestWorld& t, const std::string& name, const std::vector<std::string>& needed) {
  std::ostringstream all;
  int count = 0;
  for (Size size : kSizes)
    for (float scale : kScales) {
      Screen::SetSize(size.w, size.h);
      Canvas::SetUiScale(scale);
      t.Step(2);  // layouts run at the end of a frame
      for (const std::string& f : Faults(t.world(), needed)) {
        all << "\n  " << size.w << "x" << size.h << " at " << int(scale * 100) << " %: " << f;
        ++count;
      }
    }
  EXPECT_EQ(count, 0) << name << ":" << all.str();
  Screen::SetSize(1920, 1080);
  Canvas::SetUiScale(1);
}

void Click(TestWorld& t, const char* path) {
  std::string why;
  ASSERT_TRUE(t.Click(path, &why)) << path << ": " << why;
  t.Advance(1.2);  // past the panels' slides and pops
}

struct MenuScreen {
  const char* name;
  std::vector<const char*> clicks;  // from the menu as a fresh folder opens it
  std::vector<std::string> needed;  // the controls the screen is for
};

TEST(UiScaleLayoutTest, EveryMenuScreenIsUsableAtEveryScale) {
  const char* close = "Canvas/DailyRewardPanel/Window/CloseButton";
  const char* play = "Canvas/MainMenuPanel/PlayButton";
  const char* garageOn = "Canvas/VehicleSelectionPanel/ContinueButton";
  const std::vector<MenuScreen> screens = {
      {"daily calendar", {}, {close, "Canvas/DailyRewardPanel/Window/ClaimButton"}},
      {"main menu",
       {close},
       {play, "Canvas/MainMenuPanel/SettingsButton", "Canvas/MainMenuPanel/ProfileButton",
        "Canvas/MainMenuPanel/DailyRewardButton", "Canvas/MainMenuPanel/QuitButton", "Canvas/CoinBar/SettingsButton"}},
      {"garage", {close, play}, {garageOn, "Canvas/VehicleSelectionPanel/PaintButton", "Canvas/CoinBar/BackButton"}},
      {"paint panel",
       {close, play, "Canvas/VehicleSelectionPanel/PaintButton"},
       {"Canvas/CustomizationPanel/Window/PaintTab", "Canvas/CustomizationPanel/Window/LightsTab",
        "Canvas/CustomizationPanel/Window/DoneButton"}},
      {"mode selection",
       {close, play, garageOn},
       {"Canvas/ModeSelectionPanel/StuntButton", "Canvas/ModeSelectionPanel/FreeRoamButton",
        "Canvas/ModeSelectionPanel/WeatherChoice"}},
      {"level selection",
       {close, play, garageOn, "Canvas/ModeSelectionPanel/StuntButton"},
       {"Canvas/LevelSelectionPanel/Level1", "Canvas/LevelSelectionPanel/Level6",
        "Canvas/LevelSelectionPanel/TimeAttackButton", "Canvas/CoinBar/BackButton"}},
      {"settings",
       {close, "Canvas/MainMenuPanel/SettingsButton"},
       {"Canvas/SettingsPanel/Window/CloseButton", "Canvas/SettingsPanel/Window/ControlsButton",
        "Canvas/SettingsPanel/Window/MasterSlider", "Canvas/SettingsPanel/Window/Vibration"}},
      {"controls and access",
       {close, "Canvas/MainMenuPanel/SettingsButton", "Canvas/SettingsPanel/Window/ControlsButton"},
       {"Canvas/SettingsPanel/ControlsPanel/Window/BackButton", "Canvas/SettingsPanel/ControlsPanel/Window/ResetButton",
        "Canvas/SettingsPanel/ControlsPanel/Window/UiScale"}},
      {"profile", {close, "Canvas/MainMenuPanel/ProfileButton"}, {"Canvas/ProfilePanel/Window/SaveButton"}},
      {"quit", {close, "Canvas/MainMenuPanel/QuitButton"}, {"Canvas/QuitPanel/Window/YesButton"}},
  };
  for (const MenuScreen& s : screens) {
    SCOPED_TRACE(s.name);
    TestWorld t;
    // Best times and medals on the first levels, as a player who has played them sees them.
    SavedProgress::SetInt("stunts_LevelNo", 3);
    SavedProgress::SetFloat("best_stunts_1", 17.27f);
    SavedProgress::SetFloat("best_stunts_2", 29.5f);
    ASSERT_TRUE(t.world().Scenes().LoadNow("main"));
    t.Advance(1.5);
    for (const char* path : s.clicks) Click(t, path);
    ExpectUsable(t, s.name, s.needed);
  }
}

struct LevelScreen {
  const char* name;
  std::function<void(TestWorld&)> show;  // from the level's start, the objectives shown
  std::vector<std::string> needed;
};

TEST(UiScaleLayoutTest, EveryScreenOfALevelIsUsableAtEveryScale) {
  const char* start = "Canvas/ObjectivesPanel/Window/StartButton";
  const char* pause = "Canvas/HUD/PauseButton";
  const auto drive = [=](TestWorld& t) { Click(t, start); };
  const auto paused = [=](TestWorld& t) { drive(t), Click(t, pause); };
  const auto settings = [=](TestWorld& t) { paused(t), Click(t, "Canvas/PausePanel/Window/SettingsButton"); };
  const std::vector<LevelScreen> screens = {
      {"objectives", [](TestWorld&) {}, {start}},
      {"level HUD", drive, {pause}},
      {"pause",
       paused,
       {"Canvas/PausePanel/Window/ResumeButton", "Canvas/PausePanel/Window/RetryButton",
        "Canvas/PausePanel/Window/HomeButton", "Canvas/PausePanel/Window/SettingsButton"}},
      {"settings in a level",
       settings,
       {"Canvas/SettingsPanel/Window/CloseButton", "Canvas/SettingsPanel/Window/ControlsButton",
        "Canvas/SettingsPanel/Window/EffectsSlider"}},
      {"controls in a level",
       [=](TestWorld& t) { settings(t), Click(t, "Canvas/SettingsPanel/Window/ControlsButton"); },
       {"Canvas/SettingsPanel/ControlsPanel/Window/BackButton", "Canvas/SettingsPanel/ControlsPanel/Window/UiScale"}},
      {"level complete",
       [=](TestWorld& t) { drive(t), LevelManager::instance->ShowLevelCompletePanel(), t.Advance(16); },
       {"Canvas/LevelCompletePanel/Window/Buttons/NextButton", "Canvas/LevelCompletePanel/Window/Buttons/QuitButton"}},
      {"level failed",
       [=](TestWorld& t) { drive(t), LevelManager::instance->ShowLevelFailPanel(), t.Advance(4); },
       {"Canvas/LevelFailPanel/Window/RestartButton", "Canvas/LevelFailPanel/Window/QuitButton"}},
  };
  for (const LevelScreen& s : screens) {
    SCOPED_TRACE(s.name);
    TestWorld t;
    SavedProgress::SetString("modeSelected", "stunts");
    LevelsUiManager::levelNo = 1;
    ASSERT_TRUE(t.world().Scenes().LoadNow("game"));
    t.Advance(8);  // the flyover, then the objectives
    s.show(t);
    ExpectUsable(t, s.name, s.needed);
  }
}

TEST(UiScaleLayoutTest, TheSplashFitsAtEveryScale) {
  TestWorld t;
  ASSERT_TRUE(t.world().Scenes().LoadNow("start"));
  t.Advance(0.5);
  ExpectUsable(t, "splash", {});
}

TEST(UiScaleLayoutTest, FreeRoamIsUsableAtEveryScale) {
  TestWorld t;
  SavedProgress::SetString("modeSelected", "open world");
  ASSERT_TRUE(t.world().Scenes().LoadNow("gameplay"));
  t.Advance(8);
  if (t.Find("Canvas/ObjectivesPanel")->ActiveInHierarchy()) Click(t, "Canvas/ObjectivesPanel/Window/StartButton");
  ExpectUsable(t, "free roam", {"Canvas/HUD/PauseButton"});
}

}  // namespace
}  // namespace rr::test
