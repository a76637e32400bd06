// The selection event is named after the chosen level ("Select Level3"), so it says which
// level was started. Without a loading panel the scene is loaded straight away, as the level
// manager does.
#include "menus/LevelsUiManager.hpp"

#include "core/SavedProgress.hpp"
#include "menus/GlobalValues.hpp"
#include "platform/engine/core/Log.hpp"
#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/core/World.hpp"
#include "platform/engine/motion/Animator.hpp"
#include "platform/engine/scene/SceneManager.hpp"
#include "platform/engine/ui/Button.hpp"
#include "platform/engine/ui/UiShineEffect.hpp"
#include "platform/services/ProgressionAnalytics.hpp"
#include "presentation/LoadingManager.hpp"

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

constexpr size_t kLockChild = 1, kCompletedChild = 2, kSelectedChild = 3, kNextChild = 4;

}  // namespace

std::string LevelsUiManager::ProgressKey() { return SavedProgress::GetString("modeSelected", "") + "_LevelNo"; }

void LevelsUiManager::OnStart() { rr::ProgressionAnalytics::Initialize(); }

void LevelsUiManager::OnEnable() {
  CheckForAvailableLevelsForCurrentMode();
  maxLevelNo = static_cast<int>(levelsButtonContainer.size());
}

rr::Button* LevelsUiManager::ButtonAt(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= levelsButtonContainer.size()) return nullptr;
  return levelsButtonContainer[static_cast<size_t>(index)].Get();
}

void LevelsUiManager::ShowChild(int index, size_t child, bool show) {
  rr::Button* button = ButtonAt(index);
  if (!button) return;
  if (rr::SceneObject* layer = button->GetTransform().Child(child)) layer->SetActive(show);
}

void LevelsUiManager::LevelLockLayer(int _index, bool condition) {
  ShowChild(_index, kLockChild, condition);
  if (rr::Button* button = ButtonAt(_index)) button->SetInteractable(!condition);
}

void LevelsUiManager::LevelCompletedLayer(int _index, bool condition) { ShowChild(_index, kCompletedChild, condition); }

void LevelsUiManager::LevelSelectedLayer(int _index, bool condition) { ShowChild(_index, kSelectedChild, condition); }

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
  shineEffect = nullptr;
  animator = nullptr;
  if (count == 0) return;
  const int open = std::clamp(progress, 0, count - 1);
  // The marker goes on the button after the saved counter (a wide sum: the counter is saved data).
  const int64_t next = int64_t{GlobalValues::Level()} + 1;

  // Every layer is set either way on every button, so a redraw after the progress or the mode
  // changed leaves nothing of the last one behind.
  for (int i = 0; i < count; ++i) {
    rr::Button* button = ButtonAt(i);
    if (!button) continue;
    if (auto* shine = button->Owner().GetComponent<rr::UiShineEffect>()) shine->SetEnabled(false);
    if (auto* anim = button->Owner().GetComponent<rr::Animator>()) anim->SetEnabled(false);
    LevelLockLayer(i, i > open);
    LevelSelectedLayer(i, i <= open);
    LevelCompletedLayer(i, i == open);
    ShowChild(i, kNextChild, i == next);
    if (static_cast<size_t>(i) < ads_Button.size() && ads_Button[static_cast<size_t>(i)])
      ads_Button[static_cast<size_t>(i)]->SetActive(false);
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

void LevelsUiManager::SelectLevelNo(int _int) {
  // A second tap while "game" is on its way would change the level under the load, or start
  // a second load that the loading panel refuses anyway.
  if (rr::World::Current().Scenes().IsLoading()) {
    rr::Log::Info("LevelsUiManager: a scene is already loading; level {} is not started", _int);
    return;
  }
  if (loadingPanel) loadingPanel->Owner().SetActive(true);
  Owner().SetActive(true);
  levelNo = _int;
  rr::ProgressionAnalytics::Report(rr::ProgressionStatus::Start, "Select Level" + std::to_string(_int));
  if (loadingPanel) loadingPanel->LoadScene("game");
  else rr::World::Current().Scenes().LoadAsync("game");
}

void LevelsUiManager::Reflect(rr::TypeBuilder<LevelsUiManager>& t) {
  t.Field("levelsButtonContainer", &LevelsUiManager::levelsButtonContainer)
      .Field("ads_Button", &LevelsUiManager::ads_Button)
      .Field("loadingPanel", &LevelsUiManager::loadingPanel)
      .Field("shineEffect", &LevelsUiManager::shineEffect)
      .Field("animator", &LevelsUiManager::animator)
      .Op("SelectLevelNo", &LevelsUiManager::SelectLevelNo);
}
