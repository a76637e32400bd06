/*
 * Adds the components of the presentation folder to the shared type registry, each under a string
 * name. A further component needs its header included above and its own Add call in the function
 * below.
 */
#include "presentation/RegisterPresentationTypes.hpp"

#include "platform/engine/core/TypeRegistry.hpp"
#include "presentation/ImageCycler.hpp"
#include "presentation/LoadingManager.hpp"
#include "presentation/LoadingScreen.hpp"
#include "presentation/RandomImageForLoading.hpp"
#include "presentation/RandomTexture.hpp"
#include "presentation/RollingText.hpp"
#include "presentation/SafeAreaManager.hpp"
#include "presentation/TextEffects.hpp"
#include "presentation/TypeWriterEffect.hpp"
#include "presentation/UIAnimationManager.hpp"
#include "presentation/UIAnimatorPanelsManager.hpp"
#include "presentation/UiAnimation.hpp"

void RegisterPresentationTypes() {
  [[maybe_unused]] auto& r = rr::TypeRegistry::Instance();
  // The name is passed separately from the class, so renaming a class in code leaves its
  // registered name as it was until the string is changed too.
  r.Add<LoadingManager>("LoadingManager");
  r.Add<LoadingScreen>("LoadingScreen");
  r.Add<RandomImageForLoading>("RandomImageForLoading");
  r.Add<ImageCycler>("ImageCycler");
  r.Add<TextEffects>("TextEffects");
  r.Add<RollingText>("RollingText");
  r.Add<TypeWriterEffect>("TypeWriterEffect");
  r.Add<UIAnimationManager>("UIAnimationManager");
  r.Add<UiAnimation>("UiAnimation");
  r.Add<UIAnimatorPanelsManager>("UIAnimatorPanelsManager");
  r.Add<SafeAreaManager>("SafeAreaManager");
  r.Add<RandomTexture>("RandomTexture");
}
