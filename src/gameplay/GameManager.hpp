// The gameplay HUD's controller: the handlers of the in-game buttons (pause, settings, home,
// retry, the bus door, the ad buttons). For now it holds its data only; the handlers come with
// the HUD. `instance` is the live component, set when it is created: it reads null in a scene
// that has none, so callers find the component in the scene or test the reference before use.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/TypeRegistry.hpp"

class PlayerManager;
class LoadingManager;

class GameManager : public rr::Component {
 public:
  static inline rr::Ref<GameManager> instance;
  rr::Ref<rr::SceneObject> environmentGP;
  rr::Ref<rr::SceneObject> gameplayPanel;
  rr::Ref<rr::SceneObject> pausePanel;
  rr::Ref<PlayerManager> playerManager;
  rr::Ref<LoadingManager> loadingPanel;
  rr::Ref<rr::SceneObject> loading_Panel;
  int busDoors = 0;  // 0 closed, 1 open
  bool firstTime = true;

  void OnCreate() override;
  void OnDestroy() override;

  static void Reflect(rr::TypeBuilder<GameManager>& t);
};
