// The selection event is named after the chosen level ("Select Level3"), so it says which
// level was started. Without a loading panel the scene is loaded straight away, as the level
// manager does.
#include "menus/LevelsUiManager.hpp"

#include "core/BestTimes.hpp"
#include "core/SavedProgress.hpp"
#include "menus/GlobalValues.hpp"
#include "menus/LevelMedalTable.hpp"
#include "platform/engine/core/Log.hpp"
#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/core/World.hpp"
#include "platform/engine/motion/Animator.hpp"
#include "platform/engine/scene/SceneManager.hpp"
#include "platform/engine/ui/Button.hpp"
#include "platform/engine/ui/Image.hpp"
#include "platform/engine/ui/Text.hpp"
#include "platform/engine/ui/UiShineEffect.hpp"
#include "platform/services/ProgressionAnalytics.hpp"
#include "presentation/LoadingManager.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

namespace {

// Positions among a button's children, counted from 0. The layer methods here leave child 0 alone.
constexpr size_t kLockChild = 1, kCompletedChild = 2, kSelectedChild = 3, kNextChild = 4;

// No medal falls out of the switch to white with zero alpha, which is fully transparent. Without a
// default case, compiler warnings can point at a Medal value added later.
rr::Color MedalColour(BestTimes::Medal medal) {
  switch (medal) {
    case BestTimes::Medal::Gold: return {1.0f, 0.82f, 0.4f, 1.0f};
    case BestTimes::Medal::Silver: return {0.75f, 0.78f, 0.82f, 1.0f};
    case BestTimes::Medal::Bronze: return {0.8f, 0.5f, 0.2f, 1.0f};
    case BestTimes::Medal::None: break;
  }
  return {1, 1, 1, 0};
}

// Bounds-checked read for the per-button lists, which may be shorter than the button list; callers
// test the result for null before using it.
template <typename T>
T* At(const std::vector<rr::Ref<T>>& list, int index) {
  if (index < 0 || static_cast<size_t>(index) >= list.size()) return nullptr;
  return list[static_cast<size_t>(index)].Get();
}

}  // namespace

// The mode is read afresh at each call, so the key follows a mode change. LevelSkip writes its
// unlocks under this same key.
std::string LevelsUiManager::ProgressKey() { return SavedProgress::GetString("modeSelected", "") + "_LevelNo"; }

// Prepares the reporting that SelectLevelNo uses.
void LevelsUiManager::OnStart() { rr::ProgressionAnalytics::Initialize(); }

// ToggleTimeAttack also calls this directly, so it must stay harmless to run again while the panel
// is already on.
void LevelsUiManager::OnEnable() {
  CheckForAvailableLevelsForCurrentMode();
  if (timeAttackText) timeAttackText->text = TimeAttackOn() ? "TIME ATTACK: ON" : "TIME ATTACK: OFF";
  maxLevelNo = static_cast<int>(levelsButtonContainer.size());
}

rr::Button* LevelsUiManager::ButtonAt(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= levelsButtonContainer.size()) return nullptr;
  return levelsButtonContainer[static_cast<size_t>(index)].Get();
}

// A missing button or child ends quietly, which lets the redraw call it for all layers without
// checking how a button is built.
void LevelsUiManager::ShowChild(int index, size_t child, bool show) {
  rr::Button* button = ButtonAt(index);
  if (!button) return;
  if (rr::SceneObject* layer = button->GetTransform().Child(child)) layer->SetActive(show);
}

// True means locked: the lock child shows and the button stops being clickable. LevelSkip sets the
// button clickable without this method, and its saved progress makes the next redraw agree.
void LevelsUiManager::LevelLockLayer(int _index, bool condition) {
  ShowChild(_index, kLockChild, condition);
  if (rr::Button* button = ButtonAt(_index)) button->SetInteractable(!condition);
}

void LevelsUiManager::LevelCompletedLayer(int _index, bool condition) { ShowChild(_index, kCompletedChild, condition); }

void LevelsUiManager::LevelSelectedLayer(int _index, bool condition) { ShowChild(_index, kSelectedChild, condition); }

// With 5 buttons and a progress of 2, `open` is 2: positions 0 to 2 are clickable, 3 and 4 are
// locked, and position 2 gets the completed layer and the effects. A progress of 5 is drawn as 4.
void LevelsUiManager::CheckForAvailableLevelsForCurrentMode() {
  const int count = static_cast<int>(levelsButtonContainer.size());
  const std::string key = ProgressKey();
  const int progress = SavedProgress::GetInt(key, 0);
  // Completing the last level stores the button count; anything past it or below zero is a
  // bad saved value. Either way the draw stays on the buttons there are.
  if (progress < 0 || progress > count)
    rr::Log::Warn("LevelsUiManager: {} is {}, outside 0..{}; drawn as {}", key, progress, count,
                  std::clamp(progress, 0, std::max(count - 1, 0)));
  if (ads_Button.size() < levelsButtonContainer.size())
    rr::Log::Warn("LevelsUiManager: {} unlock-by-ad objects for {} level buttons; the rest are skipped",
                  ads_Button.size(), count);
  // Cleared before the early return, so a draw without buttons does not keep the effects found by
  // the last one.
  shineEffect = nullptr;
  animator = nullptr;
  // Has to come before the clamp: with no buttons the upper bound would be -1, below the lower
  // bound, and std::clamp is undefined for that.
  if (count == 0) return;
  const int open = std::clamp(progress, 0, count - 1);
  // The marker goes on the button after the saved counter (a wide sum: the counter is saved data).
  const int64_t next = int64_t{GlobalValues::Level()} + 1;

  // Every layer is set either way on every button, so a redraw after the progress or the mode
  // changed leaves nothing of the last one behind.
  for (int i = 0; i < count; ++i) {
    rr::Button* button = ButtonAt(i);
    if (!button) continue;
    // Effects go off on all buttons here and back on for the newest open one after the loop, so an
    // earlier newest button does not keep shining.
    if (auto* shine = button->Owner().GetComponent<rr::UiShineEffect>()) shine->SetEnabled(false);
    if (auto* anim = button->Owner().GetComponent<rr::Animator>()) anim->SetEnabled(false);
    LevelLockLayer(i, i > open);
    LevelSelectedLayer(i, i <= open);
    LevelCompletedLayer(i, i == open);
    // Compared with the position from 0: a saved counter of 1 marks position 2. A counter that
    // leads past the last button, or below the first, marks none.
    ShowChild(i, kNextChild, i == next);
    if (static_cast<size_t>(i) < ads_Button.size() && ads_Button[static_cast<size_t>(i)])
      ads_Button[static_cast<size_t>(i)]->SetActive(false);
    ShowBestTime(i);
  }
  if (rr::Button* newest = ButtonAt(open)) {
    if (auto* shine = newest->Owner().GetComponent<rr::UiShineEffect>()) {
      shineEffect = shine;
      shine->SetEnabled(true);
    }
    if (auto* anim = newest->Owner().GetComponent<rr::Animator>()) {
      animator = anim;
      anim->SetEnabled(true);
    }
  }
}

bool LevelsUiManager::TimeAttackOn() { return SavedProgress::GetString("challengeSelected", "") == "time attack"; }

void LevelsUiManager::ToggleTimeAttack() {
  if (TimeAttackOn()) SavedProgress::DeleteKey("challengeSelected");
  else SavedProgress::SetString("challengeSelected", "time attack");
  // The panel is already on when its switch is pressed, so the redraw and the label update are run
  // by hand.
  OnEnable();
}

// Position 0 in mode "stunts" is level 1, whose medal times are looked up as "stunts_level_1".
// That name leaves the challenge out, while the best time's key includes it, so normal and time
// attack bests are measured against the same table entry.
void LevelsUiManager::ShowBestTime(int _index) {
  const std::string mode = SavedProgress::GetString("modeSelected", "");
  const std::optional<float> best =
      BestTimes::Best(BestTimes::Key(mode, _index + 1, SavedProgress::GetString("challengeSelected", "")));
  if (rr::Text* label = At(bestTimeTexts, _index)) {
    label->text = best ? BestTimes::Format(*best) : std::string();
    // Set both ways, so a label hidden under one challenge comes back when the other has a best
    // time.
    label->Owner().SetActive(best.has_value());
  }
  if (rr::Image* image = At(medalImages, _index)) {
    // The best is tested before it is dereferenced; without a best or a medal table the result is
    // no medal and the image is hidden.
    const BestTimes::Medal medal =
        best && medalTable
            ? BestTimes::MedalFor(*best, medalTable->TimesFor(mode + "_level_" + std::to_string(_index + 1)))
            : BestTimes::Medal::None;
    image->color = MedalColour(medal);
    image->Owner().SetActive(medal != BestTimes::Medal::None);
  }
}

void LevelsUiManager::SelectLevelNo(int _int) {
  // A second tap while "game" is on its way would change the level under the load, or start
  // a second load that the loading panel refuses anyway.
  if (rr::World::Current().Scenes().IsLoading()) {
    rr::Log::Info("LevelsUiManager: a scene is already loading; level {} is not started", _int);
    return;
  }
  if (loadingPanel) loadingPanel->Owner().SetActive(true);
  Owner().SetActive(true);
  // Stored before the load is requested, so the gameplay scene finds the new number and not the
  // previous choice.
  levelNo = _int;
  rr::ProgressionAnalytics::Report(rr::ProgressionStatus::Start, "Select Level" + std::to_string(_int));
  if (loadingPanel) loadingPanel->LoadScene("game");
  else rr::World::Current().Scenes().LoadAsync("game");
}

// Buttons reach SelectLevelNo and ToggleTimeAttack by these registered names; the other methods
// are called from code.
void LevelsUiManager::Reflect(rr::TypeBuilder<LevelsUiManager>& t) {
  t.Field("levelsButtonContainer", &LevelsUiManager::levelsButtonContainer)
      .Field("ads_Button", &LevelsUiManager::ads_Button)
      .Field("loadingPanel", &LevelsUiManager::loadingPanel)
      .Field("bestTimeTexts", &LevelsUiManager::bestTimeTexts)
      .Field("medalImages", &LevelsUiManager::medalImages)
      .Field("medalTable", &LevelsUiManager::medalTable)
      .Field("timeAttackText", &LevelsUiManager::timeAttackText)
      .Field("shineEffect", &LevelsUiManager::shineEffect)
      .Field("animator", &LevelsUiManager::animator)
      .Op("SelectLevelNo", &LevelsUiManager::SelectLevelNo)
      .Op("ToggleTimeAttack", &LevelsUiManager::ToggleTimeAttack);
}
