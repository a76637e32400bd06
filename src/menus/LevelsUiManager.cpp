// The selection event is named after the chosen level ("Select Level3"), so it says which
// level was started. Without a loading panel the scene is loaded straight away, as the level
// manager does.
#include "menus/LevelsUiManager.hpp"

#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/core/World.hpp"
#include "platform/engine/scene/SceneManager.hpp"
#include "platform/services/ProgressionAnalytics.hpp"
#include "presentation/LoadingManager.hpp"

#include <string>

void LevelsUiManager::SelectLevelNo(int _int) {
  if (loadingPanel) loadingPanel->Owner().SetActive(true);
  Owner().SetActive(true);
  levelNo = _int;
  rr::ProgressionAnalytics::Report(rr::ProgressionStatus::Start, "Select Level" + std::to_string(_int));
  if (loadingPanel) loadingPanel->LoadScene("game");
  else rr::World::Current().Scenes().LoadAsync("game");
}

void LevelsUiManager::Reflect(rr::TypeBuilder<LevelsUiManager>& t) {
  t.Field("loadingPanel", &LevelsUiManager::loadingPanel).Op("SelectLevelNo", &LevelsUiManager::SelectLevelNo);
}
