#include "presentation/RegisterPresentationTypes.hpp"

#include "platform/engine/core/TypeRegistry.hpp"
#include "presentation/ImageCycler.hpp"
#include "presentation/LoadingManager.hpp"
#include "presentation/LoadingScreen.hpp"
#include "presentation/RandomImageForLoading.hpp"
#include "presentation/RollingText.hpp"
#include "presentation/TextEffects.hpp"
#include "presentation/TypeWriterEffect.hpp"

void RegisterPresentationTypes() {
  [[maybe_unused]] auto& r = rr::TypeRegistry::Instance();
  r.Add<LoadingManager>("LoadingManager");
  r.Add<LoadingScreen>("LoadingScreen");
  r.Add<RandomImageForLoading>("RandomImageForLoading");
  r.Add<ImageCycler>("ImageCycler");
  r.Add<TextEffects>("TextEffects");
  r.Add<RollingText>("RollingText");
  r.Add<TypeWriterEffect>("TypeWriterEffect");
}
