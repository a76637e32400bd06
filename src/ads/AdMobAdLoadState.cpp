/*
 * Registers each load state's name with its enum value in the engine's type registry.
 */
#include "ads/AdMobAdLoadState.hpp"

void ReflectEnum(rr::EnumBuilder<AdMobAdLoadState>& e) {
  e.Value("NotLoaded", AdMobAdLoadState::NotLoaded)
      .Value("Loading", AdMobAdLoadState::Loading)
      .Value("Loaded", AdMobAdLoadState::Loaded)
      .Value("NoFill", AdMobAdLoadState::NoFill);
}
