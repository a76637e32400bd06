/*
 * Keeps fill amounts within 0 to 1 and registers the image's fields by name.
 */
#include "platform/engine/ui/Image.hpp"

#include <cmath>

namespace rr {

void ReflectEnum(EnumBuilder<FillMethod>& e) {
  e.Value("None", FillMethod::None)
      .Value("Horizontal", FillMethod::Horizontal)
      .Value("Vertical", FillMethod::Vertical)
      .Value("Radial", FillMethod::Radial);
}

void Image::SetFillAmount(float amount) { fillAmount = std::isnan(amount) ? 0 : Clamp01(amount); }

// The field can be written directly, past SetFillAmount, so it is clamped again here: 1.4 shows as
// 1 and NaN as 0. Without a fill method the amount is ignored.
float Image::ShownFill() const {
  if (fillMethod == FillMethod::None) return 1;
  return std::isnan(fillAmount) ? 0 : Clamp01(fillAmount);
}

void Image::Reflect(TypeBuilder<Image>& t) {
  t.Base<Graphic>()
      .Field("sprite", &Image::sprite)
      .Field("fillMethod", &Image::fillMethod)
      .Field("fillOrigin", &Image::fillOrigin)
      .Field("fillAmount", &Image::fillAmount)
      .Field("clockwise", &Image::clockwise)
      .Field("preserveAspect", &Image::preserveAspect)
      .Op("SetFillAmount", &Image::SetFillAmount);
}

}  // namespace rr
