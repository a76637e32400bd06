// Steps a loading panel's image through its first three pictures, one a second, starting over
// from the first each time the component is enabled.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/presentation/Sprite.hpp"
#include "platform/engine/scene/AssetRef.hpp"
#include "platform/engine/time/Routine.hpp"
#include "platform/engine/ui/Image.hpp"

#include <vector>

class RandomImageForLoading : public rr::Component {
 public:
  rr::Ref<rr::Image> imageComponent;
  std::vector<rr::AssetRef<rr::Sprite>> imageSprites;  // only the first three are shown

  void OnEnable() override;

  static void Reflect(rr::TypeBuilder<RandomImageForLoading>& t);

 private:
  rr::Routine Cycle();
  void ShowPicture(size_t index);
};
