// Cross-fades a loading panel's image through its pictures: fade out, next picture (wrapping),
// fade in, hold 1 s, for as long as the component lives.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/presentation/Sprite.hpp"
#include "platform/engine/scene/AssetRef.hpp"
#include "platform/engine/time/Routine.hpp"
#include "platform/engine/ui/Image.hpp"

#include <vector>

class ImageCycler : public rr::Component {
 public:
  rr::Ref<rr::Image> imageComponent;
  std::vector<rr::AssetRef<rr::Sprite>> imageSprites;  // at least three
  float fadeDuration = 1;

  void OnStart() override;

  // One fade of the image's alpha, its colour kept as it is when the fade starts.
  rr::Routine FadeImage(float startAlpha, float endAlpha);

  static void Reflect(rr::TypeBuilder<ImageCycler>& t);

 private:
  rr::Routine Cycle();
  void SetAlpha(float a);
  void ShowNextPicture();
};
