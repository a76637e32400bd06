// A UI picture: a sprite (or a plain colour when it has none) tinted by the colour. A filled
// image shows only part of itself: `fillAmount` (0..1) of it, cut horizontally, vertically or
// as a sweep around its centre, starting from `fillOrigin` (0 = left/bottom/top for the sweep,
// 1 = right/top...). Progress bars and health bars are filled images.
#pragma once

#include "platform/engine/presentation/Sprite.hpp"
#include "platform/engine/scene/AssetRef.hpp"
#include "platform/engine/ui/Graphic.hpp"

namespace rr {

enum class FillMethod { None, Horizontal, Vertical, Radial };
void ReflectEnum(EnumBuilder<FillMethod>& e);

class Image : public Graphic {
 public:
  AssetRef<Sprite> sprite;
  FillMethod fillMethod = FillMethod::None;
  int fillOrigin = 0;
  float fillAmount = 1;   // drawn clamped to 0..1
  bool clockwise = true;  // for radial fills
  bool preserveAspect = false;

  // Clamps to 0..1.
  void SetFillAmount(float amount);
  float ShownFill() const;
  void SetSprite(AssetRef<Sprite> s) { sprite = std::move(s); }

  static void Reflect(TypeBuilder<Image>& t);
};

}  // namespace rr
