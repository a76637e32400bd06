// The level selection of the menu scene. For now it carries the chosen level number, which
// survives scene loads so the gameplay scene can read it and which the level manager raises
// when the player moves on to the next level, and the start of a chosen level: its buttons
// call SelectLevelNo with their level number, which loads "game" through the loading panel.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/Ref.hpp"
#include "platform/engine/core/Statics.hpp"
#include "platform/engine/core/TypeRegistry.hpp"

class LoadingManager;

class LevelsUiManager : public rr::Component {
 public:
  rr::Ref<LoadingManager> loadingPanel;
  // The level chosen last (counted from 1); 0 when the program starts.
  static inline rr::Resettable<int> levelNo{0};

  // Shows the loading panel and this panel, takes the level number, reports the selection
  // ("Select Level" and the number) and loads "game" through the loading panel.
  void SelectLevelNo(int _int);

  static void Reflect(rr::TypeBuilder<LevelsUiManager>& t);
};
