/*
 * A single coroutine started in OnStart does the work: Cycle awaits FadeImage, so a fade has ended
 * before the next step begins, and ShowNextPicture runs between the two fades.
 */
#include "presentation/ImageCycler.hpp"

#include "platform/engine/core/Log.hpp"
#include "platform/engine/core/Math.hpp"
#include "platform/engine/time/Clock.hpp"

void ImageCycler::OnStart() { StartRoutine(Cycle()); }

void ImageCycler::SetAlpha(float a) {
  if (imageComponent) imageComponent->color.a = a;
}

void ImageCycler::ShowNextPicture() {
  if (!imageComponent || imageSprites.empty()) return;
  // A picture that is not in the list counts as position -1, so the first one follows it.
  int current = -1;
  for (size_t i = 0; i < imageSprites.size(); ++i)
    if (imageSprites[i].Get() == imageComponent->sprite.Get()) {
      current = static_cast<int>(i);
      break;
    }
  // With three pictures, position 2 gives 3 % 3 = 0, back to the first; the empty-list check above
  // keeps the divisor from being zero.
  imageComponent->sprite = imageSprites[static_cast<size_t>(current + 1) % imageSprites.size()];
}

rr::Routine ImageCycler::Cycle() {
  if (imageSprites.size() <= 2) {
    rr::Log::Warn("Assign 3 images to the imageSprites array.");
    co_return;
  }
  for (;;) {
    co_await FadeImage(1, 0);
    // The fade out has just set alpha to exactly 0, so the swap is not seen.
    ShowNextPicture();
    co_await FadeImage(0, 1);
    co_await rr::Wait(1.0);
  }
}

rr::Routine ImageCycler::FadeImage(float startAlpha, float endAlpha) {
  SetAlpha(startAlpha);
  float elapsed = 0;
  // With a fadeDuration of 0 the loop is skipped, so nothing is divided by zero and alpha jumps
  // straight to endAlpha.
  while (elapsed < fadeDuration) {
    elapsed += rr::Clock::Delta();
    SetAlpha(startAlpha + (endAlpha - startAlpha) * rr::Clamp01(elapsed / fadeDuration));
    co_await rr::NextFrame();
  }
  SetAlpha(endAlpha);
}

void ImageCycler::Reflect(rr::TypeBuilder<ImageCycler>& t) {
  t.Field("imageComponent", &ImageCycler::imageComponent)
      .Field("imageSprites", &ImageCycler::imageSprites)
      .Field("fadeDuration", &ImageCycler::fadeDuration);
}
