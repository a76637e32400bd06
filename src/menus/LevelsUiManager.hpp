// The level selection of the menu scene. For now it carries only the chosen level number,
// which survives scene loads so the gameplay scene can read it, and which the level manager
// raises when the player moves on to the next level.
#pragma once

#include "platform/engine/Component.hpp"
#include "platform/engine/Statics.hpp"
#include "platform/engine/TypeRegistry.hpp"

class LevelsUiManager : public rr::Component {
 public:
  // The level chosen last (counted from 1); 0 when the program starts.
  static inline rr::Resettable<int> levelNo{0};

  static void Reflect(rr::TypeBuilder<LevelsUiManager>& t);
};
