#include "gameplay/GameManager.hpp"

#include "gameplay/PlayerManager.hpp"
#include "presentation/LoadingManager.hpp"

void GameManager::OnCreate() { instance = this; }

void GameManager::OnDestroy() {
  if (instance.Get() == this) instance = nullptr;
}

void GameManager::Reflect(rr::TypeBuilder<GameManager>& t) {
  t.Field("environmentGP", &GameManager::environmentGP)
      .Field("gameplayPanel", &GameManager::gameplayPanel)
      .Field("pausePanel", &GameManager::pausePanel)
      .Field("playerManager", &GameManager::playerManager)
      .Field("loadingPanel", &GameManager::loadingPanel)
      .Field("loading_Panel", &GameManager::loading_Panel)
      .Field("busDoors", &GameManager::busDoors)
      .Field("firstTime", &GameManager::firstTime);
}
