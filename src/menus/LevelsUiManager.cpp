#include "menus/LevelsUiManager.hpp"

void LevelsUiManager::Reflect(rr::TypeBuilder<LevelsUiManager>&) {}
