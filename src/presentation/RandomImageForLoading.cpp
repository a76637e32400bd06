#include "presentation/RandomImageForLoading.hpp"

#include "platform/engine/core/Log.hpp"

void RandomImageForLoading::OnEnable() { StartRoutine(Cycle()); }

void RandomImageForLoading::ShowPicture(size_t index) {
  if (imageComponent) imageComponent->sprite = imageSprites[index];
}

rr::Routine RandomImageForLoading::Cycle() {
  // Each round checks the pictures again, as a fresh run would.
  for (;;) {
    if (imageSprites.size() < 3) {
      rr::Log::Warn("Assign 3 images to the imageSprites array.");
      co_return;
    }
    for (size_t i = 0; i < 3; ++i) {
      ShowPicture(i);
      co_await rr::Wait(1.0);
      if (imageSprites.size() < 3) break;  // shrunk meanwhile: the check above reports it
    }
  }
}

void RandomImageForLoading::Reflect(rr::TypeBuilder<RandomImageForLoading>& t) {
  t.Field("imageComponent", &RandomImageForLoading::imageComponent)
      .Field("imageSprites", &RandomImageForLoading::imageSprites);
}
