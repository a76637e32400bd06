/*
 * Maps a pointer position on the slider's screen rectangle to a value, and the value back to a
 * fraction of the range. Pointer input and SetValue share one path through Constrain, which raises
 * onChange only when the constrained value differs; SetValueQuietly applies the same limits
 * without the event. min may be greater than max, which reverses the range.
 */
#include "platform/engine/ui/Slider.hpp"

#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/ui/UiRect.hpp"

#include <algorithm>
#include <cmath>

namespace rr {

void ReflectEnum(EnumBuilder<SliderDirection>& e) {
  e.Value("LeftToRight", SliderDirection::LeftToRight)
      .Value("RightToLeft", SliderDirection::RightToLeft)
      .Value("BottomToTop", SliderDirection::BottomToTop)
      .Value("TopToBottom", SliderDirection::TopToBottom);
}

float Slider::Constrain(float v) const {
  float lo = std::min(min, max), hi = std::max(min, max);
  // std::clamp would let NaN through, and since NaN equals nothing, SetValue would then raise
  // onChange on each call.
  if (std::isnan(v)) v = lo;
  v = std::clamp(v, lo, hi);
  return integersOnly ? std::round(v) : v;
}

void Slider::SetValue(float v) {
  float c = Constrain(v);
  if (c == value) return;
  value = c;
  onChange.Invoke(OpArg::Float(value));
}

void Slider::SetValueQuietly(float v) { value = Constrain(v); }

float Slider::Fraction() const {
  if (max == min) return 0;
  return Clamp01((Constrain(value) - min) / (max - min));
}

void Slider::SetFromPointer(Vec2 p) {
  Rect r = UiRect::ScreenRectOf(Owner());
  // Off a screen-space canvas there is no rectangle to divide by, so the value stays as it is.
  if (r.IsEmpty()) return;
  float f = 0;
  switch (direction) {
    case SliderDirection::LeftToRight: f = (p.x - r.x) / r.width; break;
    case SliderDirection::RightToLeft: f = (r.xMax() - p.x) / r.width; break;
    case SliderDirection::BottomToTop: f = (p.y - r.y) / r.height; break;
    case SliderDirection::TopToBottom: f = (r.yMax() - p.y) / r.height; break;
  }
  // With min 10, max 0 and f 0.25 this asks for 7.5, which Fraction turns back into 0.25.
  SetValue(min + (max - min) * Clamp01(f));
}

void Slider::OnPress(const PointerEvent& e) {
  Selectable::OnPress(e);
  if (IsInteractable()) SetFromPointer(e.position);
}

void Slider::OnDragMove(const PointerEvent& e) {
  if (IsInteractable()) SetFromPointer(e.position);
}

void Slider::Reflect(TypeBuilder<Slider>& t) {
  t.Base<Selectable>()
      .Field("min", &Slider::min)
      .Field("max", &Slider::max)
      .Field("value", &Slider::value)
      .Field("integersOnly", &Slider::integersOnly)
      .Field("direction", &Slider::direction)
      .Field("onChange", &Slider::onChange)
      .Op("SetValue", &Slider::SetValue);
}

}  // namespace rr
